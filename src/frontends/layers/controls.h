#pragma once
// The reader's controls as every front-end gives them: the keys and what
// each does, and the scene's objects a front-end must know by name.
//
// A key is named as a browser names it (KeyboardEvent.code: "Space",
// "Digit1", "KeyA", "ControlLeft"); the window names SDL's keys so, and the
// browser's page takes the list from the game (lumi_keys). Space and Enter
// press the page-turn control, 1 and 2 a choice's answers (and, on the
// start's offer of the kept place, resume or start afresh); the others give
// the game's reader input a command (Engine::readerInput). F11 and F12 are
// the window's own (fullscreen, a screenshot).

#include <array>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "engine/engine.h"
#include "frontends/layers/canvas_layer.h"

namespace frontends {

// The scene's objects a front-end presses or names, as the layouts name them.
namespace objects {
inline constexpr char kNextPage[] = "NextPage";  // the page-turn control
inline constexpr char kAnswer1[] = "Sentaku1";   // a choice's answers
inline constexpr char kAnswer2[] = "Sentaku2";
inline constexpr char kResume[] = "ResumeButton";  // the start's offer of the kept place
inline constexpr char kFromStart[] = "FromStartButton";
inline constexpr char kShowBox[] = "ShowBox";  // brings the hidden text box back
}  // namespace objects

// What a control that shows no text of its own is called for a reader who
// cannot see it (a screen reader's name for it), or empty.
std::string_view spokenNameOf(std::string_view object);

struct Key {
    const char* name;
    // Pressed: the objects pressed in turn, each only where a tap at its
    // centre would reach it (whatever guards an object blocks its key as it
    // blocks a tap; null: none) ...
    std::array<const char*, 2> presses;
    // ... or a command of the reader's input.
    std::optional<engine::ReaderCommand> down;
    // A key held (Ctrl skips while held): the command when it is let go.
    std::optional<engine::ReaderCommand> up;
};

// Every key of the game's.
std::span<const Key> gameKeys();
// The key of that name, or null when it is none of the game's.
const Key* keyNamed(std::string_view name);

// Whether a layer covers the scene (a full-screen panel is up): then no key
// and no control of the scene reaches it.
bool sceneCovered(const std::vector<CanvasLayer*>& layers);

// A key pressed (`down`) or let go, carried out as every front-end does:
// nothing while a layer covers the scene.
void deliverKey(engine::Engine& engine, const std::vector<CanvasLayer*>& layers, const Key& key,
                bool down);
// A command of the reader's input from a front-end's other input (the wheel,
// the right button), likewise.
void deliverReaderCommand(engine::Engine& engine, const std::vector<CanvasLayer*>& layers,
                          engine::ReaderCommand command);

}  // namespace frontends

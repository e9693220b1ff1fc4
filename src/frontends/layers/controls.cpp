/*
 * Turns a named key into taps on scene objects or a command for the reader's input. keyNamed finds
 * the entry in the fixed table, and deliverKey carries it out: first its objects in order, then
 * its command. Both routes ask sceneCovered first, so a layer over the scene keeps keys from it.
 */
#include "frontends/layers/controls.h"

#include <algorithm>

namespace frontends {

namespace {

// A tap at the object's centre, only when the hit test there returns it.
void press(engine::Engine& engine, const char* name) {
    engine::Object* o = engine.find(name);
    if (!o) return;
    const engine::Rect r = o->worldRect();
    const float cx = r.x + r.w / 2, cy = r.y + r.h / 2;
    // An object that something else covers at its centre is not what the hit test returns, so its
    // key then does nothing.
    if (engine.hitTest(cx, cy) != o) return;
    engine.tap(cx, cy, name);
}

}  // namespace

bool sceneCovered(const std::vector<CanvasLayer*>& layers) {
    return std::any_of(layers.begin(), layers.end(),
                       [](const CanvasLayer* l) { return l->coversScene(); });
}

std::string_view spokenNameOf(std::string_view object) {
    if (object == objects::kNextPage) return "次へ";
    if (object == objects::kShowBox) return "テキストを表示";
    return {};
}

std::span<const Key> gameKeys() {
    using C = engine::ReaderCommand;
    using namespace objects;
    // Static storage keeps the returned span, and the pointers keyNamed takes from it, valid for
    // the whole run.
    static constexpr Key kKeys[] = {
        {"Space", {kNextPage, kResume}, {}, {}},
        {"Enter", {kNextPage, kResume}, {}, {}},
        {"NumpadEnter", {kNextPage, kResume}, {}, {}},
        {"Digit1", {kAnswer1, kResume}, {}, {}},
        {"Numpad1", {kAnswer1, kResume}, {}, {}},
        {"Digit2", {kAnswer2, kFromStart}, {}, {}},
        {"Numpad2", {kAnswer2, kFromStart}, {}, {}},
        {"Escape", {}, C::Escape, {}},
        {"ControlLeft", {}, C::SkipHeld, C::SkipReleased},
        {"ControlRight", {}, C::SkipHeld, C::SkipReleased},
        {"KeyA", {}, C::ToggleAuto, {}},
        {"KeyH", {}, C::HideBox, {}},
        {"PageUp", {}, C::OlderLines, {}},
        {"PageDown", {}, C::NewerLines, {}},
        {"ArrowUp", {}, C::LineUp, {}},
        {"ArrowDown", {}, C::LineDown, {}},
    };
    return kKeys;
}

const Key* keyNamed(std::string_view name) {
    for (const Key& k : gameKeys())
        if (name == k.name) return &k;
    return nullptr;
}

void deliverKey(engine::Engine& engine, const std::vector<CanvasLayer*>& layers, const Key& key,
                bool down) {
    // Letting go matters just to keys with an `up` command, such as ControlLeft; for KeyA it does
    // nothing.
    if (!down) {
        if (key.up) deliverReaderCommand(engine, layers, *key.up);
        return;
    }
    for (const char* name : key.presses) {
        // Names fill the array from the front, so the first null ends them. The loop breaks
        // instead of returning because Escape has no names but still has a command to give.
        if (!name) break;
        // A press may have raised a layer over the scene.
        if (sceneCovered(layers)) return;
        press(engine, name);
    }
    if (key.down) deliverReaderCommand(engine, layers, *key.down);
}

void deliverReaderCommand(engine::Engine& engine, const std::vector<CanvasLayer*>& layers,
                          engine::ReaderCommand command) {
    if (sceneCovered(layers)) return;
    if (engine::ReaderInput* in = engine.readerInput()) in->command(command);
}

}  // namespace frontends

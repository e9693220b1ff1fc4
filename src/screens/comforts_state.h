#pragma once
// What the reader's comforts (screens/comforts.h) keep from one page to the
// next, for one game: the modes, which panel is open, the backlog and the
// reader's settings once read. The page screen is loaded anew for every page;
// each page's Comforts puts this back on its page.

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>

#include "engine/reader_input.h"
#include "story/state/reader_settings.h"

namespace screens {

class Comforts;

// One line of the backlog: a page's text, or a choice's question with the
// answer taken (empty while it is not answered).
struct BacklogEntry {
    std::string text;
    bool choice = false;
    std::string answer;
    int day = 0;
    std::int32_t line = 0;
    std::string answer1, answer2;
    std::int32_t answer2Target = -1;
};

// The reader's keys and drags, for the Comforts of the page shown now.
struct ComfortsInput final : engine::ReaderInput {
    Comforts* live = nullptr;  // that Comforts, or null
    bool command(engine::ReaderCommand c) override;
    bool drag(float x, float y, float dy) override;
};

struct ComfortsState {
    bool skipping = false;
    bool skipHeld = false;
    bool autoOn = false;
    bool menuOpen = false;
    bool backlogOpen = false;
    bool settingsOpen = false;
    bool hidden = false;
    bool settingsTraced = false;
    int backlogTop = 0;
    float dragRest = 0.0f;
    std::deque<BacklogEntry> backlog;
    story::ReaderSettings settings;
    bool settingsLoaded = false;
    ComfortsInput input;

    // The Comforts of the page shown now, or null.
    Comforts* live() const { return input.live; }
};

}  // namespace screens

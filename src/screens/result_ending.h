#pragma once
// The result screen's ending line: beside the fixed result text, which it
// leaves alone, the title of the ending the run reached (marked when it was
// reached for the first time) and how many of the story's endings have been
// reached; after the last day's clear, the staff roll's button.

#include "engine/engine.h"
#include "engine/label.h"
#include "engine/trace.h"
#include "story/state/story_state.h"

namespace screens {

struct EndingLine {
    engine::Label* title = nullptr;  // "NEW 「満ち潮の穴」", "1日目クリア"
    engine::Label* count = nullptr;  // "エンディング 3 / 44"
    engine::Object* credits = nullptr;
};

// Fills the line for the run that ended at Main.I of Main.StoryInt and
// returns the trace's `ending` {day, title, first, reached, total}, or null
// when that line ends no run (the line's objects are then switched off).
engine::TraceFields showEnding(engine::Engine& engine, const story::StoryState& state,
                               const EndingLine& line);

// The last day's clear offers the staff roll.
bool offersCredits(int day, std::int32_t line);

}  // namespace screens

#pragma once
// What one page of "Main" hands to the next. Every page is a fresh load of
// "Main", so these fields live in the game's state (story/state/story_state.h),
// which outlives every screen; the page controller and the buttons are given
// it. A new game finds every integer 0 and every flag false.

#include <cstdint>

namespace story {

struct MainState {
    std::int32_t I = 0;         // current line of the current day's script, from 0
    std::int32_t StoryInt = 0;  // current day, taken from "NowDAYS" at every page build
    bool SentakuF = false;      // the choice panel is up
    bool SceneNextF = false;    // the page fades out and advances by itself
    bool GameEndF = false;      // the page ends the run; the result screen follows
};

}  // namespace story

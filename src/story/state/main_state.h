#pragma once
// Class-level state of the page screen "Main". Every page is a fresh load of
// "Main", so what one page hands to the next lives here, for the life of the
// process. The page controller inherits it, which makes the fields read as
// Main::I, Main::SentakuF and so on.

#include <cstdint>

namespace story {

struct MainState {
    static std::int32_t I;         // current line of the current day's script, from 0
    static std::int32_t StoryInt;  // current day, taken from "NowDAYS" at every page build
    static bool SentakuF;          // the choice panel is up
    static bool SceneNextF;        // the page fades out and advances by itself
    static bool GameEndF;          // the page ends the run; the result screen follows

    static void reset();
};

}  // namespace story

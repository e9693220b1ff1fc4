#pragma once
// Class-level state of the result screen, inherited by its controller
// (Result::ResultF). A retry asked for on one result screen can still be
// pending when the next one starts, so the flag outlives the screen.

namespace story {

struct ResultState {
    static bool ResultF;  // a retry has been asked for and is pending

    static void reset();
};

}  // namespace story

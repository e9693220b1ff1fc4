#pragma once
// What the result screen keeps across screens (Result.ResultF). A retry asked
// for on one result screen can still be pending when the next one starts, so
// the flag outlives the screen, in the game's state.

namespace story {

struct ResultState {
    bool ResultF = false;  // a retry has been asked for and is pending
};

}  // namespace story

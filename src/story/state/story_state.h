#pragma once
// The story state as a whole: every field of the story that survives screen
// loads, for one game. Whoever composes the game makes one and hands it to the
// screens (with the other layers' state, screens/play_state.h); a new one is
// a game as a fresh process starts it: every integer 0, every flag false,
// nothing pending.
//
// The day scripts (AllNovel) are not part of it: they are built once, never
// change afterwards, and are the same for every game.

#include "story/state/k_fade_k_state.h"
#include "story/state/k_fade_s_state.h"
#include "story/state/kept_place.h"
#include "story/state/main_state.h"
#include "story/state/reached_endings.h"
#include "story/state/result_state.h"

namespace story {

struct StoryState {
    MainState main;          // Main.I, Main.StoryInt and the page flags
    ResultState result;      // Result.ResultF
    KFadeSState kFadeS;      // the S layer's fade requests
    KFadeKState kFadeK;      // the K layer's fade requests
    LastEnding lastEnding;   // the ending the last run-end page reached
    PageMarks pageMarks;     // marks of the page not yet saved
    ResumeState resume;      // the kept place the start offers and hands on
};

}  // namespace story

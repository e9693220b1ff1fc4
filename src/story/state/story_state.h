#pragma once
// The story state as a whole: every class-level field that survives screen
// loads. A fresh process finds every integer 0 and every flag false;
// resetStoryState() puts the process back there (tests call it to start as a
// new process would).
//
// The day scripts (AllNovel) are not part of the reset: they are the same in
// every process and are built once.

namespace story {

void resetStoryState();

// Other layers with class-level state of their own (the ad objects, the music
// keeper) register their reset here, so that resetStoryState() covers them
// too. Adding the same function again has no effect.
void addStateReset(void (*reset)());

}  // namespace story

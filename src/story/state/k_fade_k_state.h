#pragma once
// Fade requests for the picture layer K (KFadeK.FadeStart, KFadeK.FadeIn),
// read by its fade component. The cue sheets set them and only the page-turn
// control clears them, so they carry across automatic advances, merge jumps,
// answers and retries.

namespace story {

struct KFadeKState {
    bool FadeStart = false;
    bool FadeIn = false;
};

}  // namespace story

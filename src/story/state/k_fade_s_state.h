#pragma once
// Fade requests for the picture layer S, inherited by its fade component
// (KFadeS::FadeStart, KFadeS::FadeIn). The cue sheets set them and only the
// page-turn control clears them, so they carry across automatic advances,
// merge jumps, answers and retries.

namespace story {

struct KFadeSState {
    static bool FadeStart;
    static bool FadeIn;

    static void reset();
};

}  // namespace story

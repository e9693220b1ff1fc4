/*
 * Storage for two process-wide flags; reset restores their starting value, false.
 */
#include "story/state/k_fade_s_state.h"

namespace story {

bool KFadeSState::FadeStart = false;
bool KFadeSState::FadeIn = false;

void KFadeSState::reset() {
    FadeStart = false;
    FadeIn = false;
}

}  // namespace story

/*
 * Defines two class-wide flags, false at start, which reset clears together.
 */
#include "story/state/k_fade_k_state.h"

namespace story {

bool KFadeKState::FadeStart = false;
bool KFadeKState::FadeIn = false;

void KFadeKState::reset() {
    FadeStart = false;
    FadeIn = false;
}

}  // namespace story

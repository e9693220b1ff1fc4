#pragma once
#include "staging/picture_fade.h"
#include "story/state/k_fade_k_state.h"

namespace staging {

// Fade of a K-layer picture, steered by KFadeK::FadeIn and KFadeK::FadeStart.
class KFadeK : public PictureFade<KFadeK, story::KFadeKState> {};

}  // namespace staging

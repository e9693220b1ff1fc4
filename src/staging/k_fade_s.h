#pragma once
#include "staging/picture_fade.h"
#include "story/state/k_fade_s_state.h"

namespace staging {

// Fade of an S-layer picture, steered by KFadeS::FadeIn and KFadeS::FadeStart.
class KFadeS : public PictureFade<KFadeS, story::KFadeSState> {};

}  // namespace staging

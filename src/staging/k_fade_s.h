#pragma once
#include "staging/picture_fade.h"
#include "story/state/story_state.h"

namespace staging {

// Fade of an S-layer picture, steered by KFadeS.FadeIn and KFadeS.FadeStart.
class KFadeS : public PictureFade<KFadeS, story::KFadeSState> {
public:
    explicit KFadeS(const story::StoryState& state) : PictureFade(state.kFadeS) {}
};

}  // namespace staging

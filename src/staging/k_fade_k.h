#pragma once
#include "staging/picture_fade.h"
#include "story/state/story_state.h"

namespace staging {

// Fade of a K-layer picture, steered by KFadeK.FadeIn and KFadeK.FadeStart.
class KFadeK : public PictureFade<KFadeK, story::KFadeKState> {
public:
    explicit KFadeK(const story::StoryState& state) : PictureFade(state.kFadeK) {}
};

}  // namespace staging

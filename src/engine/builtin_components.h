#pragma once
// The engine's own components, by the names layouts use for them.

#include "engine/button.h"
#include "engine/component_registry.h"
#include "engine/image.h"
#include "engine/label.h"
#include "engine/letter_effects.h"
#include "engine/slider.h"
#include "engine/sound_player.h"

namespace engine {

inline void registerBuiltinComponents(ComponentRegistry& r) {
    r.add<Image>("Image");
    r.add<Label>("Label");
    r.add<Slider>("Slider");
    r.add<Button>("Button");
    r.add<SoundPlayer>("SoundPlayer");
    r.add<LetterLimiter>("LetterLimiter");
    r.add<LetterFader>("LetterFader");
}

}  // namespace engine

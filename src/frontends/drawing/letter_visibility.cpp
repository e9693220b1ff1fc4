/*
 * Snapshots a label object's letter effects as plain numbers; a component that is absent or not
 * live leaves its defaults, so alpha() ignores it.
 */
#include "frontends/drawing/letter_visibility.h"

#include <algorithm>

#include "engine/letter_effects.h"

namespace frontends {

LetterVisibility LetterVisibility::of(const engine::Object& o) {
    LetterVisibility v;
    // A count of -1 stays unlimited; another negative, say -3, becomes 0 and hides every letter.
    if (auto* limiter = o.getComponent<engine::LetterLimiter>(); limiter && limiter->live())
        v.limit = limiter->count() == -1 ? -1 : std::max(0, limiter->count());
    if (auto* fader = o.getComponent<engine::LetterFader>(); fader && fader->live()) {
        v.fadedIndex = fader->index();
        v.fadedAlpha = static_cast<float>(fader->opacity()) / 255.0f;
    }
    return v;
}

}  // namespace frontends

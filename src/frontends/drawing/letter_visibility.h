#pragma once
// How visible each letter position of a label is under its letter limiter
// and letter fader: positions at or past the limiter's count are not drawn,
// the fader's position is drawn at the fader's opacity (of the label's: a
// label made transparent stays so while it is revealed), every other position
// at the label's alpha.

#include <cstddef>
#include <cstdint>

#include "engine/object.h"

namespace frontends {

struct LetterVisibility {
    std::int32_t limit = -1;       // -1: no limit
    std::int32_t fadedIndex = -1;  // -1: none
    float fadedAlpha = 1;

    // The effects on the label's object, as they are now.
    static LetterVisibility of(const engine::Object& labelObject);

    // `labelAlpha` is the label colour's alpha, clamped to 0..1.
    float alpha(std::size_t position, float labelAlpha) const {
        if (limit >= 0 && position >= static_cast<std::size_t>(limit)) return 0;
        if (fadedIndex >= 0 && position == static_cast<std::size_t>(fadedIndex))
            return fadedAlpha * labelAlpha;
        return labelAlpha;
    }
};

}  // namespace frontends

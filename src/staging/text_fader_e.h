#pragma once
// Reveal of a plain label: stops once every letter of its current text has
// faded in.

#include "staging/letter_reveal.h"

namespace staging {

class TextFaderE : public engine::ComponentOf<TextFaderE, LetterReveal> {
public:
    std::int32_t completionLimit(std::int32_t length) const override { return length; }
};

}  // namespace staging

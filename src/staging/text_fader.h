#pragma once
// The page label's reveal. It counts the raw text last given to the
// line-breaking label; for a text of more than 20 code units it runs one
// step past the text, covering the one letter position beyond it that the
// label's line breaks may add.

#include "staging/letter_reveal.h"

namespace staging {

class TextFader : public engine::ComponentOf<TextFader, LetterReveal> {
public:
    std::int32_t completionLimit(std::int32_t length) const override {
        return length <= 20 ? length : length + 1;
    }

protected:
    void runningChanged(bool running) override;
};

}  // namespace staging

#pragma once
// Typewriter reveal of a label: letter after letter fades in from transparent
// to opaque, CharFadeDuration seconds each, through the label's letter
// limiter and letter fader effects. Whether it runs is its enabled switch;
// disabling it switches both effects off, so the whole text shows. It stops
// itself once the letter index reaches the variant's completion limit.
// Lengths and indices count 16-bit code units; only U+0020 is a space.

#include <cstdint>
#include <string>

#include "engine/component.h"
#include "engine/label.h"
#include "engine/letter_effects.h"

namespace staging {

class LetterReveal : public engine::Component {
public:
    bool IgnoreWhiteSpaces = true;
    bool StartOnEnable = true;
    float CharFadeDuration = 0.1f;

    engine::LetterLimiter* letterLimiter = nullptr;
    engine::LetterFader* letterFader = nullptr;
    engine::Label* textSource = nullptr;

    std::int32_t currentLetterIndex = 0;
    float currentCharFadeTime = 0.0f;

    void bind(engine::Binder& b) override;
    void onEnable() override;
    void onDisable() override;
    void update() override;
    // Every frame until it stops itself.
    engine::ClockTime nextChange() const override;

    // The letter index at which the reveal stops itself, for a text of
    // length `length`.
    virtual std::int32_t completionLimit(std::int32_t length) const = 0;

protected:
    LetterReveal() = default;
    LetterReveal(const LetterReveal& other);
    // Called when the reveal starts or stops (not when its screen goes).
    virtual void runningChanged(bool) {}

private:
    std::int32_t length() const;
};

}  // namespace staging

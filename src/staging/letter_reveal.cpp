/*
 * Reveals a label's text through two effects on the same object: the limiter hides the letters
 * after the current one and the fader sets the current one's alpha. onEnable() must run before
 * update(), since it finds the label and creates the effects. The letter index and its fade time
 * carry the progress from frame to frame.
 */
#include "staging/letter_reveal.h"

#include "engine/binder.h"
#include "engine/engine.h"

namespace staging {

// A copy (a new screen's reveal) shares no effects with its prototype.
LetterReveal::LetterReveal(const LetterReveal& other)
    : engine::Component(other),
      IgnoreWhiteSpaces(other.IgnoreWhiteSpaces),
      StartOnEnable(other.StartOnEnable),
      CharFadeDuration(other.CharFadeDuration) {}

void LetterReveal::bind(engine::Binder& b) {
    b.setting("IgnoreWhiteSpaces", IgnoreWhiteSpaces);
    b.setting("StartOnEnable", StartOnEnable);
    b.setting("CharFadeDuration", CharFadeDuration);
    if (b.reading() && !(CharFadeDuration > 0.0f))
        b.error("CharFadeDuration", "must be a positive number of seconds");
}

void LetterReveal::onEnable() {
    // The effects are created on the first enable only; later ones switch the same pair back on.
    if (!letterLimiter) letterLimiter = object().addComponent<engine::LetterLimiter>();
    if (!letterFader) letterFader = object().addComponent<engine::LetterFader>();
    letterLimiter->setEnabled(true);
    letterFader->setEnabled(true);
    textSource = object().getComponent<engine::Label>();
    // With StartOnEnable off, the index and fade time stay as they were, so the reveal resumes
    // where it stood.
    if (StartOnEnable) {
        currentLetterIndex = 0;
        currentCharFadeTime = 0.0f;
    }
    runningChanged(true);
}

void LetterReveal::onDisable() {
    if (letterLimiter) letterLimiter->setEnabled(false);
    if (letterFader) letterFader->setEnabled(false);
    if (!object().destroyed()) runningChanged(false);
}

std::int32_t LetterReveal::length() const {
    return textSource ? static_cast<std::int32_t>(textSource->text().size()) : 0;
}

engine::ClockTime LetterReveal::nextChange() const {
    const std::int32_t n = length();
    // Skipping spaces, it waits at the end of the text for more.
    const bool waiting = IgnoreWhiteSpaces && currentLetterIndex >= n;
    // A text ending in a space, when spaces are skipped, leaves the index at the length without
    // stopping the reveal, so no frames are asked for.
    return !waiting && currentLetterIndex < completionLimit(n) ? engine().time() : engine::kNoChange;
}

void LetterReveal::update() {
    if (!textSource) return;
    std::int32_t& i = currentLetterIndex;
    if (IgnoreWhiteSpaces) {
        for (;;) {
            if (i >= length()) return;  // nothing left to reveal: wait, still running
            if (textSource->text()[static_cast<std::size_t>(i)] != u' ') break;
            ++i;
        }
    }
    letterLimiter->setCount(i + 1);
    currentCharFadeTime += engine().deltaTime();
    const float r = currentCharFadeTime / CharFadeDuration;
    if (r < 1.0f) {
        // Halfway through, r is 0.5 and the alpha is 127, the fraction being cut off.
        letterFader->set(i, static_cast<std::uint8_t>(static_cast<int>(r * 255.0f)));
        return;
    }
    letterFader->set(i, 255);
    ++i;
    currentCharFadeTime = 0.0f;  // time past the duration is dropped
    // Disabling leads to onDisable(), which switches both effects off.
    if (i >= completionLimit(length())) setEnabled(false);
}

}  // namespace staging

/*
 * Clears the story's own states first, then calls the registered resets in the order they were
 * added.
 */
#include "story/state/story_state.h"

#include <algorithm>
#include <vector>

#include "story/state/k_fade_k_state.h"
#include "story/state/k_fade_s_state.h"
#include "story/state/main_state.h"
#include "story/state/result_state.h"
#include "story/state/reached_endings.h"

namespace story {
namespace {

// A function-local static is built on first use, so a registration made while other globals are
// still being initialised finds a usable list.
std::vector<void (*)()>& extraResets() {
    static std::vector<void (*)()> resets;
    return resets;
}

}  // namespace

void resetStoryState() {
    MainState::reset();
    ResultState::reset();
    KFadeSState::reset();
    KFadeKState::reset();
    LastEnding::reset();
    for (auto* reset : extraResets()) reset();
}

void addStateReset(void (*reset)()) {
    auto& resets = extraResets();
    if (reset != nullptr && std::find(resets.begin(), resets.end(), reset) == resets.end()) {
        resets.push_back(reset);
    }
}

}  // namespace story

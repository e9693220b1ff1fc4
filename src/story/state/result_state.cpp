/*
 * Holds the pending-retry flag, false at start and after reset().
 */
#include "story/state/result_state.h"

namespace story {

bool ResultState::ResultF = false;

void ResultState::reset() {
    ResultF = false;
}

}  // namespace story

/*
 * Gives the page state its single process-wide storage; reset repeats the initial values, so a new
 * field belongs in both places.
 */
#include "story/state/main_state.h"

namespace story {

std::int32_t MainState::I = 0;
std::int32_t MainState::StoryInt = 0;
bool MainState::SentakuF = false;
bool MainState::SceneNextF = false;
bool MainState::GameEndF = false;

void MainState::reset() {
    I = 0;
    StoryInt = 0;
    SentakuF = false;
    SceneNextF = false;
    GameEndF = false;
}

}  // namespace story

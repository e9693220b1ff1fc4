/*
 * Builds a day's file names from its number, which is not checked against the story's days.
 */
#include "story/model/story_shape.h"

namespace story {

std::string scriptFileName(int day) {
    return "Bun0" + std::to_string(day) + ".txt";
}

std::string branchFileName(int day) {
    return "Bun0" + std::to_string(day) + ".branch.json";
}

std::string cueFileName(int day) {
    return "Bun0" + std::to_string(day) + ".cues.json";
}

}  // namespace story

#pragma once
// The story as the game starts with it: read and checked once a process, as
// `lumitera check` checks it. Bad data never starts.

#include <filesystem>
#include <optional>
#include <ostream>

#include "story/checks/story_loader.h"

namespace game {

// Reads and checks the story in `data`; none when it is kept already.
// `eachDay` reads the days (one after another, or side by side).
std::optional<story::LoadResult> readStory(const std::filesystem::path& data,
                                           const story::EachOf& eachDay = story::oneAfterAnother);
// Keeps the story read for the game; on faults prints them on `err` and
// returns false.
bool keepStory(std::optional<story::LoadResult> read, std::ostream& err);
// Both at once.
bool loadStory(const std::filesystem::path& data, std::ostream& err);

}  // namespace game

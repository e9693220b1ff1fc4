#pragma once
// The screens' objects that stand for the story's days and endings, checked
// against the story: the result screen needs a day button "DayN" (a BTN with
// the handler "DayN") for every day after the first, the endings screen a tab
// "TabN" (an EndingsTab of day N) for every day and rows "Row01", "Row02",
// ... (at least one; each with its Question, Title, Silhouette and Replay, an
// EndingReplay of its row; a day with more endings scrolls through them); no
// button or tab may name a day the story does not have. A layout that cannot show
// the story is refused, as `lumitera check` and the app's start do.

#include <filesystem>
#include <string>
#include <vector>

#include "engine/layout.h"
#include "story/model/story.h"

namespace screens {

// One line a fault: "DIR/Result.json: ...".
std::vector<std::string> storyScreenFaults(const engine::LayoutLibrary& layouts,
                                           const std::filesystem::path& dir,
                                           const story::Story& story);

}  // namespace screens

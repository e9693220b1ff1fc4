#pragma once
// Loading the story: read every supplied file, check the files each on its
// own and against each other, and build the story only when everything holds.
// The app's start and `lumitera check` go through here, so they agree.
// Nothing here throws.

#include <vector>
#include <functional>
#include <filesystem>
#include <optional>

#include "story/readers/branch_table_file.h"
#include "story/model/choice_texts.h"
#include "story/readers/cue_sheet_file.h"
#include "story/model/diagnostic.h"
#include "story/readers/layout_names.h"
#include "story/readers/script_file.h"
#include "story/model/story.h"
#include "story/readers/story_sources.h"

namespace story {

// Every file read as far as it can be, with the faults of each file's own form.
struct ParsedStory {
    // One entry a day in each per-day list, day 1 first.
    std::vector<ScriptFile> scripts;
    std::vector<char> scriptRead;
    std::vector<Diagnostics> scriptFaults;
    ChoiceTexts choices;
    bool choicesRead = false;
    std::string choicesPath;
    Diagnostics choiceFaults;
    std::vector<BranchTableFile> tables;  // .table empty when unreadable
    std::vector<Diagnostics> tableFaults;
    std::vector<CueSheetFile> cues;  // .read false when unreadable
    std::vector<Diagnostics> cueFaults;
    LayoutNames layout;  // .names empty when unreadable
    Diagnostics layoutFaults;

    int dayCount() const { return static_cast<int>(scripts.size()); }
};

// Runs work(0) .. work(n - 1), in any order and on any threads, and returns
// once all are done: how the days' files are parsed. The story's code starts
// no thread of its own (the browser build has none); a front-end that has
// threads may parse the days side by side.
using EachOf = std::function<void(int n, const std::function<void(int)>& work)>;
void oneAfterAnother(int n, const std::function<void(int)>& work);

ParsedStory parseStory(const StorySources& sources, const EachOf& eachDay = oneAfterAnother);

// Every fault of the data, in one pass. Empty when everything holds.
Diagnostics checkStory(const StorySources& sources, ParsedStory* parsed = nullptr,
                       const EachOf& eachDay = oneAfterAnother);

struct LoadResult {
    std::optional<Story> story;  // set exactly when `diagnostics` is empty
    Diagnostics diagnostics;
};

LoadResult loadStory(const StorySources& sources, const EachOf& eachDay = oneAfterAnother);
LoadResult loadStory(const std::filesystem::path& dataDir, const EachOf& eachDay = oneAfterAnother);

}  // namespace story

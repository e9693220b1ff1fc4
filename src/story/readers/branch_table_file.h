#pragma once
// Reading a day's branch table from its JSON file (Bun0N.branch.json):
//
//   {
//     "day": 1, "lines": 465, "clearLine": 447,
//     "markers": [{"line": 7, "text": "1", "answer1": 8, "answer2": 26,
//                  "wrong": 1, "badEnd": [24, 25]}, ...],
//     "runEnds": [25, ..., 447],          bad-end second lines, the clear line last
//     "retryRewinds": [[25, 7], ...],     [run-end line, marker line]
//     "autoAdvance": [...], "checkpoints": [...],
//     "mergeJumps": [[100, 115], ...],    [merge line, target]
//     "slider": {"max": 447, "label": "DAY 1", "segments": [[7, 32, 7], ...]},
//                                         [first, last, shown value]
//     "neverShown": [464]                 lines that no route reaches
//
//     optional:
//     "clearTitle": "灯の帰る夜",          the clear's title, shown as 1日目クリア「灯の帰る夜」
//     "buildOrder": ["checkpoint", ...],  the page build's later steps, every one once
//     "reviewPrompt": true,               the review prompt comes on this day
//     "renumbered": [[120, 3], ...]       [from, by], written by `lumitera renumber`
//   }
//
// Only the form is checked here (keys, types, ranges); what the numbers must
// say about the script is the checker's.

#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "story/model/day_branches.h"
#include "story/model/diagnostic.h"
#include "story/readers/json_fields.h"

namespace story {

struct BranchTableFile {
    std::string path;
    // Set when every key was present with the right type.
    std::optional<DayBranches> table;
    // Where each value stands: "markers[2].answer2" -> line in the file.
    std::map<std::string, int> lines;

    // The line of the value at `jsonPath`, or of its nearest enclosing value.
    int lineOf(const std::string& jsonPath) const;
};

BranchTableFile readBranchTable(int day, const std::string& path, std::string_view bytes,
                                Diagnostics& out);

}  // namespace story

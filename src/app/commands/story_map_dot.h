#pragma once
// Writes day maps as a Graphviz DOT graph: one cluster per day, drawn top to
// bottom in reading order. Passages are boxes with their line range, first
// words, checkpoints, self-turning lines and background changes; a choice is
// a table with its question and both answers (the one that leads to the bad
// end in red); bad ends and the clear close the routes. Merge jumps are
// dashed, retries dotted and left out of the ranking.

#include <string>
#include <vector>

#include "story/checks/story_map.h"

namespace story {

std::string dayMapsToDot(const std::vector<DayMap>& days);

}  // namespace story

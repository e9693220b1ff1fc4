#pragma once
// Reading Sentaku.tsv: one row per choice of the story, in any order, each
// with four fields separated by single tabs: the marker text (the choice's
// number), the question, the label of answer 1 and the label of answer 2.
// Which rows the story needs is the branch tables' to say (checkStory).

#include <string>
#include <string_view>

#include "story/model/choice_texts.h"
#include "story/model/diagnostic.h"

namespace story {

// A marker text as the scripts write it: decimal digits, no leading zero.
bool isMarkerText(std::string_view text);

// Reports every fault of the file to `out`. The table holds the rows that were
// read whole; it is complete only when nothing was reported.
ChoiceTexts readChoiceTexts(const std::string& path, std::string_view bytes, Diagnostics& out);

}  // namespace story

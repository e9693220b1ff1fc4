#pragma once
// Reading Sentaku.tsv: one row per marker text "1" to "40" in that order, each
// with four fields separated by single tabs: the marker text, the question, the
// label of answer 1 and the label of answer 2.

#include <string>
#include <string_view>

#include "story/model/choice_texts.h"
#include "story/model/diagnostic.h"

namespace story {

// Reports every fault of the file to `out`. The table holds the rows that were
// read whole; it is complete only when nothing was reported.
ChoiceTexts readChoiceTexts(const std::string& path, std::string_view bytes, Diagnostics& out);

}  // namespace story

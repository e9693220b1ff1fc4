#pragma once
// Line breaking of label text, as a pure function of the text, the width and
// the letters' advances.
//
// A line is a span of code-unit indices of the raw text, so drawn letter
// position i is raw index i: a break the label inserts takes no position. An
// explicit '\n' ends its line and belongs to no span (a position that draws
// nothing); so do the ASCII spaces at an inserted break.
//
// Japanese rules: no line starts with a closing bracket, a small kana, the
// prolonged-sound mark, an iteration mark or 、。，．！？…‥ and the like; none
// ends with an opening bracket; dashes and leaders of a pair stay together and
// so do runs of Latin letters and digits. U+3000 is an ordinary letter. A line
// with no allowed break inside breaks where it overflows.
// Plain rules: breaks at '\n' and, when a line is too wide, anywhere.
// Phrase rules, for short display text (a question, an answer): as few lines
// as the Japanese rules give, and among the breaks the Japanese rules allow
// the best placed: after 。？！ first, then after 、, then between phrases
// (after a run of kana, before the kanji or katakana that opens the next
// word), and only then inside a word; of breaks alike, the one that gives
// lines of more even width; no line of one or two letters is left alone when
// another way to set the text exists.
// A surrogate pair is never split.

#include <cstddef>
#include <functional>
#include <string_view>
#include <vector>

namespace engine {

struct LineSpan {
    std::size_t begin = 0;  // first code unit of the line
    std::size_t end = 0;    // one past its last code unit
    float width = 0;        // sum of the advances of its letters
    bool operator==(const LineSpan&) const = default;
};

enum class LineBreakRules { Japanese, Plain, Phrases };

// `width` <= 0 means unlimited: lines break at '\n' only. `advance` gives a
// code unit's advance (0 for the second half of a surrogate pair).
std::vector<LineSpan> breakLines(std::u16string_view text, float width,
                                 const std::function<float(char16_t)>& advance,
                                 LineBreakRules rules = LineBreakRules::Japanese);

// Whether the Japanese rules allow a break between text[i - 1] and text[i].
bool breakAllowedBefore(std::u16string_view text, std::size_t i);

}  // namespace engine

#pragma once
// The texts of the choice panel: per marker text, the question and the labels
// of its two answers. Answer 1's label belongs to the branch right after the
// marker line, answer 2's to the marker's answer-2 target.

#include <string>
#include <string_view>
#include <vector>

namespace story {

struct ChoiceRow {
    std::u16string marker;  // the marker text it belongs to, "1", "2", ...
    std::u16string question;
    std::u16string answer1;
    std::u16string answer2;
    int fileLine = 0;  // its line in Sentaku.tsv, for messages
};

class ChoiceTexts {
  public:
    ChoiceTexts() = default;
    explicit ChoiceTexts(std::vector<ChoiceRow> rows) : rows_(std::move(rows)) {}

    // The row of a marker text, or null.
    const ChoiceRow* find(std::u16string_view markerText) const;
    const std::vector<ChoiceRow>& rows() const { return rows_; }

  private:
    std::vector<ChoiceRow> rows_;
};

}  // namespace story

/*
 * Finds a choice row by comparing whole marker texts in list order.
 */
#include "story/model/choice_texts.h"

namespace story {

const ChoiceRow* ChoiceTexts::find(std::u16string_view markerText) const {
    for (const auto& row : rows_) {
        if (row.marker == markerText) return &row;
    }
    return nullptr;
}

}  // namespace story

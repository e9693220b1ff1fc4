/*
 * Lays out short texts with a fixed letter width, so that each expected position can be worked out
 * by hand, and checks where the letters land and which index of the text they carry.
 */
#include "frontends/drawing/text_layout.h"

#include <gtest/gtest.h>

namespace {

using frontends::layoutText;
using frontends::TextStyle;
using Align = engine::Label::Align;

float tenWide(char32_t) {
    return 10.0f;
}

// A line is placed by the room left over: three letters take 30 of the 50, leaving 20, so centred
// they start at 10 and right-aligned at 20; one letter leaves 40. The pitch is 20 * 1.5 = 30.
TEST(TextLayout, AlignsEachLineInTheWidthAndStepsByTheLinePitch) {
    struct Case {
        Align align;
        float firstX, secondX;  // a three-letter line and a one-letter line
    };
    for (Case c :
         {Case{Align::Left, 0, 0}, Case{Align::Center, 10, 20}, Case{Align::Right, 20, 40}}) {
        TextStyle style{20, 1.5f, c.align, true, 50};
        auto letters = layoutText(u"あいう\nえ", style, tenWide);
        ASSERT_EQ(letters.size(), 4u);
        EXPECT_EQ(letters[0].x, c.firstX);
        EXPECT_EQ(letters[2].x, c.firstX + 20);
        EXPECT_EQ(letters[3].x, c.secondX);
        EXPECT_EQ(letters[3].y, 30.0f);
        EXPECT_EQ(letters[3].index, 4u) << "the newline is a position of its own";
    }
}

TEST(TextLayout, AMiddleLabelCentresItsBlockOfLinesInItsHeight) {
    struct Case {
        const char16_t* text;
        float firstTop, lastTop;  // the block: (lines - 1) pitches and one line height
    };
    for (Case c : {Case{u"あい", 44, 44}, Case{u"あい\nう", 36.5f, 51.5f}}) {
        // The pitch is 15 and the line height 12. One line: (100 - 12) / 2 = 44. Two lines: the
        // block is 15 + 12 = 27, so it starts at 36.5 and the second line at 51.5.
        TextStyle style{10, 1.5f, Align::Left, true, 50, false, true, 100, 12};
        auto letters = layoutText(c.text, style, tenWide);
        EXPECT_EQ(letters.front().y, c.firstTop);
        EXPECT_EQ(letters.back().y, c.lastTop);
    }
    TextStyle top{10, 1.5f, Align::Left, true, 50, false, false, 100, 12};
    EXPECT_EQ(layoutText(u"あい", top, tenWide).front().y, 0.0f) << "a top label stands at its top";
}

TEST(TextLayout, ASurrogatePairIsOneLetterAtItsFirstIndex) {
    // The pair fills indices 1 and 2, so b has index 3 but stands third, at x = 20.
    auto letters = layoutText(u"a\U00020BB7b", TextStyle{}, tenWide);
    ASSERT_EQ(letters.size(), 3u);
    EXPECT_EQ(letters[1].codePoint, U'\U00020BB7');
    EXPECT_EQ(letters[1].index, 1u);
    EXPECT_EQ(letters[2].index, 3u);
    EXPECT_EQ(letters[2].x, 20.0f);
}

TEST(TextLayout, APlainLabelBreaksAnywhereWhenTooWide) {
    // Two letters take 20 of the 25; a third would reach 30.
    TextStyle style{10, 1, Align::Left, false, 25};
    auto letters = layoutText(u"あ「い", style, tenWide);
    ASSERT_EQ(letters.size(), 3u);
    EXPECT_EQ(letters[1].y, 0.0f) << "a plain label may end a line with an opening bracket";
    EXPECT_EQ(letters[2].y, 10.0f);
}

}  // namespace

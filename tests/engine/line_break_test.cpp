/*
 * Checks how breakLines divides UTF-16 text into spans of raw indices under the Japanese, Phrases
 * and Plain rules. Tables of cases go through broken(), which checks the order of the spans and
 * turns them back into readable lines, with unitAdvance making a width of 3 mean three letters. A
 * test over generated texts holds the Phrases result against the Japanese one. The last tests look
 * at the raw spans, at measured widths and at breakAllowedBefore directly.
 */
#include "engine/line_break.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "engine/utf.h"

namespace {

using engine::breakAllowedBefore;
using engine::breakLines;
using engine::LineBreakRules;
using engine::LineSpan;

// Every letter is one unit wide; the second half of a surrogate pair is 0.
float unitAdvance(char16_t c) {
    // The first half of a pair carries the whole width, so \U00020BB7 counts as one letter
    // although it takes two units.
    return c >= 0xDC00 && c <= 0xDFFF ? 0.0f : 1.0f;
}

// The lines as UTF-8 joined by '|'.
std::string broken(const std::u16string& text, float width,
                   LineBreakRules rules = LineBreakRules::Japanese) {
    auto lines = breakLines(text, width, unitAdvance, rules);
    std::string out;
    std::size_t lastEnd = 0;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        EXPECT_LE(lastEnd, lines[i].begin) << "spans overlap or go back";
        EXPECT_LE(lines[i].begin, lines[i].end);
        lastEnd = lines[i].end;
        // The separator goes before each line but the first, so an empty last line still shows:
        // two letters and a newline end in '|'.
        if (i) out += '|';
        out += engine::utf16ToUtf8(
            std::u16string_view(text).substr(lines[i].begin, lines[i].end - lines[i].begin));
    }
    EXPECT_LE(lastEnd, text.size());
    return out;
}

// One row of a table: `lines` is written as broken() returns it, and a width of 0 means no limit.
struct Case {
    const char* what;
    const char16_t* text;
    float width;
    const char* lines;
};

// In the full stop case three letters fill the line, but 。 may not begin the next one, so う moves
// down with it: あい|う。え|お. Leaders and dashes differ in the same way: … may not start a line and
// pulls う along, while a pair of ― moves down alone.
const Case kJapaneseCases[] = {
    {"fits", u"あいう", 3, "あいう"},
    {"plain overflow", u"あいうえお", 3, "あいう|えお"},
    {"full stop never starts a line", u"あいう。えお", 3, "あい|う。え|お"},
    {"comma never starts a line", u"あいう、えお", 3, "あい|う、え|お"},
    {"closing bracket never starts a line", u"あいう」えお", 3, "あい|う」え|お"},
    {"opening bracket never ends a line", u"あい「うえ」", 3, "あい|「う|え」"},
    {"small kana never starts a line", u"あいきょう", 3, "あい|きょう"},
    {"small katakana never starts a line", u"あいウォー", 3, "あい|ウォー"},
    {"prolonged-sound mark never starts a line", u"あいラーメン", 3, "あい|ラーメ|ン"},
    {"iteration mark never starts a line", u"あい人々", 3, "あい|人々"},
    {"exclamation and question marks", u"あいう！？", 3, "あい|う！？"},
    {"a pair of leaders stays together", u"あいう……", 4, "あい|う……"},
    {"a pair of dashes stays together", u"あいう――え", 4, "あいう|――え"},
    {"ideographic space kept at a line start", u"　あいうえ", 3, "　あい|うえ"},
    {"ideographic space may start a wrapped line", u"あい　うえ", 2, "あい|　う|え"},
    {"explicit break", u"あ\nいう", 5, "あ|いう"},
    {"explicit break at the end leaves an empty line", u"あい\n", 5, "あい|"},
    {"Latin words break at spaces, the space dropped", u"I like tea", 6, "I like|tea"},
    {"a word longer than the line breaks where it overflows", u"abcdefgh", 3, "abc|def|gh"},
    {"no allowed break: break where it overflows", u"「「「「", 2, "「「|「「"},
    {"surrogate pair stays whole", u"あ\U00020BB7い", 2, "あ\U00020BB7|い"},
    {"surrogate pair moves whole to the next line", u"ああ\U00020BB7", 2, "ああ|\U00020BB7"},
    {"unlimited width", u"あいうえお。", 0, "あいうえお。"},
    {"empty text is one empty line", u"", 3, ""},
};

TEST(LineBreak, JapaneseRules) {
    for (const Case& c : kJapaneseCases) EXPECT_EQ(broken(c.text, c.width), c.lines) << c.what;
}

// Short display text: as few lines as the Japanese rules give, the breaks
// placed after 。？！, then 、, then between phrases, never leaving one or two
// letters alone.
const Case kPhraseCases[] = {
    {"one line stays whole", u"どうする？", 17, "どうする？"},
    {"after the full stop, not inside the word", u"後ろから葵の声が僕を呼ぶ。どうする？", 17,
     "後ろから葵の声が僕を呼ぶ。|どうする？"},
    {"a full stop beats a comma", u"窓の外から、あの歌が聞こえる。どうする？", 17,
     "窓の外から、あの歌が聞こえる。|どうする？"},
    {"a comma beats a phrase", u"灯守の老人と、泣く母親のところへ行く", 12, "灯守の老人と、|泣く母親のところへ行く"},
    {"between phrases when no stop is in reach", u"澪の居場所を知っているとお面の子が言う。行く？", 17,
     "澪の居場所を知っていると|お面の子が言う。行く？"},
    {"not after a particle の when another phrase is in reach", u"名を書けば守れると住職の弟子が言う", 12,
     "名を書けば守れると|住職の弟子が言う"},
    {"no two letters alone, though a full stop is in reach", u"あいうえおかきく。けこ", 10,
     "あいうえお|かきく。けこ"},
    {"of phrases alike, the more even lines", u"知っていると子が言うと母が言った", 12, "知っていると子が|言うと母が言った"},
    {"kinsoku still holds", u"あいうえおか。きくけこ", 6, "あいうえお|か。きくけこ"},
    {"each paragraph on its own", u"あいうえおかき。くけこ\nさしす", 8, "あいうえおかき。|くけこ|さしす"},
    {"no allowed break: as the Japanese rules", u"「「「「", 2, "「「|「「"},
    {"Latin words at spaces", u"I like green tea", 10, "I like|green tea"},
    {"three lines when the text needs them", u"一二三。四五六。七八九。", 5, "一二三。|四五六。|七八九。"},
    {"unlimited width", u"あいうえお。かきく", 0, "あいうえお。かきく"},
};

TEST(LineBreak, PhraseRules) {
    for (const Case& c : kPhraseCases)
        EXPECT_EQ(broken(c.text, c.width, LineBreakRules::Phrases), c.lines) << c.what;
}

// Over many texts of a mixed alphabet: the phrase rules take as many lines
// as the Japanese rules, keep every letter in order, fit the width and break
// only where the Japanese rules allow, or else set the text as they do.
TEST(LineBreak, PhraseRulesKeepTheLettersLineCountAndKinsoku) {
    // Mixes letters that allow a break on either side with marks that bar one. Each is a single
    // UTF-16 unit, so putting a newline over any position cannot split a pair.
    const std::u16string alphabet = u"あいの漢字カナ。、「」ーっ a";
    // The fixed seed gives the same texts on every run, so a failure can be repeated. The
    // generator relies on unsigned arithmetic wrapping at 32 bits.
    std::uint32_t seed = 12345;
    auto next = [&] { return seed = seed * 1664525u + 1013904223u; };
    for (int round = 0; round < 3000; ++round) {
        std::u16string text;
        const std::size_t length = next() % 24;
        for (std::size_t i = 0; i < length; ++i) text += alphabet[next() % alphabet.size()];
        // The length can be 0, and the empty check keeps the modulo from dividing by it. The
        // newline replaces a letter, so the text does not grow.
        if (next() % 4 == 0 && !text.empty()) text[next() % text.size()] = u'\n';
        // Widths run from 2 to 10.
        const float width = static_cast<float>(2 + next() % 9);
        const auto japanese = breakLines(text, width, unitAdvance, LineBreakRules::Japanese);
        const auto phrases = breakLines(text, width, unitAdvance, LineBreakRules::Phrases);
        const std::string what = engine::utf16ToUtf8(text) + " at " + std::to_string(width);
        ASSERT_EQ(phrases.size(), japanese.size()) << what;
        // Equal results need no further check. This also lets through texts with no allowed break,
        // where both rule sets break at the overflow, even in a barred place.
        if (phrases == japanese) continue;
        // Walks the raw text alongside the spans: whatever lies between two of them must be a
        // space or a newline, or a letter was dropped.
        std::size_t at = 0;
        for (std::size_t l = 0; l < phrases.size(); ++l) {
            const LineSpan& span = phrases[l];
            for (; at < span.begin; ++at)
                ASSERT_TRUE(text[at] == u' ' || text[at] == u'\n') << what << ": a letter lost";
            EXPECT_LE(span.width, width) << what;
            // A line that follows a newline or a dropped space owes its start to that character,
            // so the kinsoku check covers just the breaks between two letters.
            if (l > 0 && text[span.begin - 1] != u'\n' && text[span.begin - 1] != u' ') {
                EXPECT_TRUE(engine::breakAllowedBefore(text, span.begin)) << what << ", line " << l;
            }
            at = span.end;
        }
        // The same holds for what is left after the last span.
        for (; at < text.size(); ++at) ASSERT_TRUE(text[at] == u' ' || text[at] == u'\n') << what;
    }
}

// Here 。 starts a line and 「 ends one, both of which the Japanese cases rule out.
const Case kPlainCases[] = {
    {"breaks anywhere when too wide", u"あい。うえ", 2, "あい|。う|え"},
    {"breaks at newline", u"あ\nい", 5, "あ|い"},
    {"opening bracket may end a line", u"あ「い", 2, "あ「|い"},
};

TEST(LineBreak, PlainRules) {
    for (const Case& c : kPlainCases)
        EXPECT_EQ(broken(c.text, c.width, LineBreakRules::Plain), c.lines) << c.what;
}

TEST(LineBreak, InsertedBreaksTakeNoPositionAndNewlinesDrawNothing) {
    // Raw index i is drawn position i: the second line starts at the raw index
    // of its first letter, and the '\n' at 3 belongs to no line.
    auto lines = breakLines(u"あいうえ\nお", 3, unitAdvance);
    ASSERT_EQ(lines.size(), 3u);
    // The fields are begin, end and width, with the end exclusive. Span {3, 4, 1} is え alone, and
    // raw index 4, the newline, falls in the gap before {5, 6, 1}.
    EXPECT_EQ(lines[0], (LineSpan{0, 3, 3}));
    EXPECT_EQ(lines[1], (LineSpan{3, 4, 1}));
    EXPECT_EQ(lines[2], (LineSpan{5, 6, 1}));
}

TEST(LineBreak, WidthsFollowTheAdvances) {
    // Two narrow letters and one wide one come to 0.5 + 0.5 + 2 = 3, which just fills the line, so
    // a line that meets the width exactly is not broken early.
    auto wide = [](char16_t c) { return c == u'i' ? 0.5f : 2.0f; };
    auto lines = breakLines(u"iiあい", 3, wide);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], (LineSpan{0, 3, 3.0f}));
    EXPECT_EQ(lines[1], (LineSpan{3, 4, 2.0f}));
}

TEST(LineBreak, CharacterClasses) {
    // Never at a line start.
    for (char16_t c : std::u16string(u"）」』】〕〉》’”、。，．！？…‥ー・ぁぃぅぇぉっゃゅょゎァィゥ"
                                     u"ェォッャュョヮヵヶゝゞヽヾ々〜")) {
        // The ordinary letter in front allows a break by itself, so a refusal at index 1 comes
        // from the mark behind it.
        std::u16string s = {u'あ', c};
        EXPECT_FALSE(breakAllowedBefore(s, 1)) << engine::utf16ToUtf8(s);
    }
    // Never at a line end.
    for (char16_t c : std::u16string(u"（「『【〔〈《‘“")) {
        // The order is turned round here: the opening bracket stands before the break.
        std::u16string s = {c, u'あ'};
        EXPECT_FALSE(breakAllowedBefore(s, 1)) << engine::utf16ToUtf8(s);
    }
    // Ordinary letters, the ideographic space and a closing bracket's end.
    for (const char16_t* s : {u"あい", u"漢字", u"あ　", u"　あ", u"」あ", u"。あ", u"aあ"})
        EXPECT_TRUE(breakAllowedBefore(s, 1)) << engine::utf16ToUtf8(s);
}

}  // namespace

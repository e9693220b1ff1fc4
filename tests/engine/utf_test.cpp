/*
 * Checks the engine's UTF-8 and UTF-16 conversions and its seeded random ranges. Strict decoding
 * gives no value for malformed bytes, while the lossy decoder, the encoder and codePointAt put
 * U+FFFD in their place.
 */
#include <gtest/gtest.h>

#include "engine/random.h"
#include "engine/utf.h"

namespace {

TEST(Utf, DecodesTextAsCodeUnitsAndRejectsMalformedInput) {
    EXPECT_EQ(*engine::utf8ToUtf16("a　日本"), u"a　日本");
    EXPECT_EQ(engine::utf8ToUtf16("\xF0\x9F\x98\x80")->size(), 2u);  // one surrogate pair
    // In order: two overlong forms, an encoded surrogate (U+D800), a value above U+10FFFF, a
    // cut-off sequence, a lone continuation byte and a byte UTF-8 never uses.
    for (const char* bad : {"\xC0\xAF", "\xE0\x80\xAF", "\xED\xA0\x80", "\xF4\x90\x80\x80", "\xE3\x81",
                            "\x80", "\xFF"})
        EXPECT_FALSE(engine::utf8ToUtf16(bad)) << bad;
    // The literal is split because a hex escape would take the b as another digit.
    EXPECT_EQ(engine::utf8ToUtf16Lossy("a\xFF" "b"), u"a\uFFFDb");
    EXPECT_EQ(engine::utf16ToUtf8(u"ゲーム\n♪"), "ゲーム\n♪");
    EXPECT_EQ(engine::utf16ToUtf8(std::u16string(1, u'\xD800')), "\xEF\xBF\xBD");
}

TEST(Utf, ACodePointIsAPairsOnlyWhereBothHalvesStandInOrder) {
    // U+1F600 is D83D DE00.
    const struct {
        std::u16string text;
        std::size_t at;
        char32_t is;
    } cases[] = {
        {u"\U0001F600", 0, U'\U0001F600'},
        {u"\U0001F600", 1, 0xFFFD},          // the second half alone
        {u"a\xD83D", 1, 0xFFFD},             // a first half at the end
        {u"\xD83D" u"a", 0, 0xFFFD},         // a first half before no second
        {u"\xDE00\xD83D", 0, 0xFFFD},        // halves the wrong way round
        {u"\xDE00\xD83D", 1, 0xFFFD},
        {u"日", 0, U'日'},
        {u"\uFFFF", 0, 0xFFFF},
    };
    for (const auto& c : cases)
        EXPECT_EQ(engine::codePointAt(c.text, c.at), c.is) << "unit " << c.at;
    EXPECT_EQ(engine::utf16ToUtf8(u"a\U0001F600b"), "a\xF0\x9F\x98\x80" "b");
    // Each stray half is replaced separately, so two units give two U+FFFD.
    EXPECT_EQ(engine::utf16ToUtf8(u"\xDE00\xD83D"), "\xEF\xBF\xBD\xEF\xBF\xBD");
}

TEST(Random, IsReproducibleFromItsSeedAndStaysInRange) {
    engine::Random a(7), b(7);
    int counts[3] = {};
    for (int i = 0; i < 3000; ++i) {
        int v = a.range(1, 3);
        ASSERT_EQ(v, b.range(1, 3));
        ASSERT_GE(v, 1);
        ASSERT_LE(v, 3);
        // The range asserts above keep this index within 0 to 2.
        ++counts[v - 1];
    }
    // An even split would be 1000 each.
    for (int c : counts) EXPECT_GT(c, 800);  // roughly uniform
}

}  // namespace

// The committed story as a reader meets it: the form every ordinary line
// keeps, so that a writer who revises a line learns at once what slipped.
// These tests read the text's form, not its words.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>

#include "engine/utf.h"
#include "story/checks/story_loader.h"

namespace {

bool isKanaOrKanji(char16_t c) {
    return (c >= 0x3040 && c <= 0x30FF) ||  // hiragana, katakana, prolonged sound
           (c >= 0x4E00 && c <= 0x9FFF) || (c >= 0x3400 && c <= 0x4DBF) || c == u'々' ||
           c == u'〆' || c == u'ヵ' || c == u'ヶ';
}

struct Ordinary {
    int day;
    int index;
    std::u16string text;
};

// Every ordinary line that is not a required repeat of the line before it.
std::vector<Ordinary> ordinaryLines(const story::Story& s, int day) {
    std::vector<Ordinary> out;
    const auto& lines = s.day(day);
    const auto* table = s.branches().day(day);
    for (int i = 0; i < static_cast<int>(lines.size()); ++i) {
        const std::u16string& l = lines[static_cast<std::size_t>(i)];
        if (l.empty() || l.rfind(u"BADEND", 0) == 0 || s.branches().markerOf(day, l)) continue;
        if (table && (table->isRunEnd(i) || table->isAutoAdvance(i))) continue;
        out.push_back({day, i, l});
    }
    return out;
}

struct ProseTest : ::testing::Test {
    static void SetUpTestSuite() {
        auto loaded = story::loadStory(std::filesystem::path(LUMITERA_DATA_DIR));
        ASSERT_TRUE(loaded.story) << "the committed data does not load";
        story_ = new story::Story(std::move(*loaded.story));
    }
    static void TearDownTestSuite() { delete story_; }
    static story::Story* story_;
};
story::Story* ProseTest::story_ = nullptr;

TEST_F(ProseTest, NoOrdinaryLineIsWrittenTwiceInTheWholeStory) {
    std::map<std::u16string, Ordinary> seen;
    for (int day = 1; day <= 4; ++day)
        for (auto& o : ordinaryLines(*story_, day)) {
            auto [it, fresh] = seen.emplace(o.text, o);
            EXPECT_TRUE(fresh) << "day " << o.day << " entry " << o.index << " repeats day "
                               << it->second.day << " entry " << it->second.index << ": "
                               << engine::utf16ToUtf8(o.text);
        }
}

TEST_F(ProseTest, EveryLineFitsTheTextBoxAndDialogueIsBracketed) {
    for (int day = 1; day <= 4; ++day)
        for (auto& o : ordinaryLines(*story_, day)) {
            const std::string where = "day " + std::to_string(day) + " entry " + std::to_string(o.index);
            EXPECT_LE(o.text.size(), 59u) << where;
            if (o.text.front() == u'「') {
                EXPECT_EQ(o.text.back(), u'」') << where;
            }
            EXPECT_EQ(o.text.find(u' '), std::u16string::npos) << where << ": an ASCII space";
        }
}

// Japanese prose runs one sentence into the next: a full stop is never
// followed by a space. (A space after ！ or ？ inside a line is the usual
// form and stays allowed.)
TEST_F(ProseTest, NoFullStopInsideALineIsFollowedByASpace) {
    for (int day = 1; day <= 4; ++day)
        for (auto& o : ordinaryLines(*story_, day)) {
            const auto at = o.text.find(u"。\u3000");
            if (at == std::u16string::npos) continue;
            ADD_FAILURE() << "day " << day << " entry " << o.index << ": a space after 。 at letter "
                          << at << ": " << engine::utf16ToUtf8(o.text);
        }
}

TEST_F(ProseTest, EachDayIsWrittenMostlyInKanaAndKanji) {
    for (int day = 1; day <= 4; ++day) {
        std::size_t all = 0, japanese = 0;
        for (auto& o : ordinaryLines(*story_, day))
            for (char16_t c : o.text) all += 1, japanese += isKanaOrKanji(c);
        ASSERT_GT(all, 0u);
        EXPECT_GE(static_cast<double>(japanese) / static_cast<double>(all), 0.8) << "day " << day;
    }
}

}  // namespace

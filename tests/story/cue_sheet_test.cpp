// The cue sheets: what the reader takes from a sheet and what each channel
// answers line by line, on small sheets written here; on the committed
// sheets, that each spans its day and holds the end cues its merges need.

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "story/model/all_novel.h"
#include "story/model/cue_sheet.h"
#include "story/readers/cue_sheet_file.h"
#include "story/model/story_shape.h"
#include "story_test_support.h"

namespace story {
namespace {

// The lines of `sheet` where `holds` is true, written as "33-60, 65-107, 115".
std::string linesWhere(const CueSheet& sheet, const std::function<bool(std::int32_t)>& holds) {
    std::string out;
    std::int32_t i = 0;
    while (i < sheet.lineCount()) {
        if (!holds(i)) {
            ++i;
            continue;
        }
        std::int32_t last = i;
        while (last + 1 < sheet.lineCount() && holds(last + 1)) ++last;
        if (!out.empty()) out += ", ";
        out += std::to_string(i);
        if (last > i) out += "-" + std::to_string(last);
        i = last + 1;
    }
    return out;
}

using Lookup = std::optional<std::string_view> (CueSheet::*)(std::int32_t) const;

// The lines on which `lookup` names `object`.
std::string linesOf(const CueSheet& sheet, Lookup lookup, std::string_view object) {
    return linesWhere(sheet, [&](std::int32_t i) { return (sheet.*lookup)(i) == object; });
}

// The lines on which `lookup` names any object.
std::string linesOfAny(const CueSheet& sheet, Lookup lookup) {
    return linesWhere(sheet, [&](std::int32_t i) { return (sheet.*lookup)(i).has_value(); });
}

class CommittedCuesTest : public ::testing::Test {
  protected:
    void SetUp() override {
        story_ = testing::committedStory();
        ASSERT_NE(story_, nullptr) << "the committed data does not load";
    }
    const CueSheet& day(int d) const { return *story_->cues(d); }

    const Story* story_ = nullptr;
};

// Each sheet is built over its day's lines, as many as the day's script has.
TEST_F(CommittedCuesTest, EachSheetSpansItsDay) {
    for (int d = 1; d <= story_->dayCount(); ++d) {
        SCOPED_TRACE(d);
        EXPECT_EQ(static_cast<std::size_t>(day(d).lineCount()), story_->day(d).size());
    }
}

// A sheet of a 30-line day with what the committed sheets hold: in every
// channel several objects, ranges that meet end to end and ranges a line
// apart, single lines beside ranges, several fade flags on one line, the three
// parts of the blood effect apart and together, and every music action.
const char* const kChannelsSheet = R"({
  "day": 3,
  "background": [{"object": "Haikei01", "lines": [[0, 7], [14, 20]]},
                 {"object": "Haikei10", "lines": [[8, 13]]},
                 {"object": "Haikei03", "lines": [22, [24, 29]]}],
  "overlay": [{"object": "HaikeiFadeStart", "lines": [7, 13]},
              {"object": "HaikeiFadeEnd", "lines": [8, 14]}],
  "s": [{"object": "S03", "lines": [[1, 4], 9]}, {"object": "S07", "lines": [5, [10, 11]]}],
  "k": [{"object": "K14", "lines": [[2, 3]]}, {"object": "K07", "lines": [4]}],
  "flags": {"KFadeS.FadeIn": [1, [5, 6]], "KFadeS.FadeStart": [6, 9],
            "KFadeK.FadeIn": [2, 6], "KFadeK.FadeStart": [[3, 4]]},
  "blood": {"ranges": [[10, 12], 20], "shake": [10, 15], "sound": [10, 12, 16]},
  "se": [{"object": "SE02", "lines": [11, [17, 18]]}, {"object": "SE05", "lines": [19]}],
  "music": {"start": [{"object": "BGM14", "lines": [0]}, {"object": "BGM02", "lines": [15, 25]}],
            "fade": [13, [23, 24]], "end": [14, 26]}
})";

class ChannelsTest : public ::testing::Test {
  protected:
    static CueSheet read() {
        Diagnostics faults;
        const CueSheetFile file = readCueSheet(3, "channels.cues.json", kChannelsSheet, faults);
        for (const auto& f : faults) ADD_FAILURE() << formatDiagnostic(f);
        return CueSheet(file.cues, 30);
    }
    const CueSheet sheet = read();
};

TEST_F(ChannelsTest, EachObjectOnItsLines) {
    const CueSheet& c = sheet;
    EXPECT_EQ(linesOf(c, &CueSheet::background, "Haikei01"), "0-7, 14-20");
    EXPECT_EQ(linesOf(c, &CueSheet::background, "Haikei10"), "8-13");
    EXPECT_EQ(linesOf(c, &CueSheet::background, "Haikei03"), "22, 24-29");
    EXPECT_EQ(linesOfAny(c, &CueSheet::background), "0-20, 22, 24-29");
    EXPECT_EQ(linesOf(c, &CueSheet::overlay, "HaikeiFadeStart"), "7, 13");
    EXPECT_EQ(linesOf(c, &CueSheet::overlay, "HaikeiFadeEnd"), "8, 14");
    EXPECT_EQ(linesOf(c, &CueSheet::sPicture, "S03"), "1-4, 9");
    EXPECT_EQ(linesOf(c, &CueSheet::sPicture, "S07"), "5, 10-11");
    EXPECT_EQ(linesOf(c, &CueSheet::kPicture, "K14"), "2-3");
    EXPECT_EQ(linesOf(c, &CueSheet::kPicture, "K07"), "4");
    EXPECT_EQ(linesOf(c, &CueSheet::soundEffect, "SE02"), "11, 17-18");
    EXPECT_EQ(linesOf(c, &CueSheet::soundEffect, "SE05"), "19");
    EXPECT_EQ(linesOfAny(c, &CueSheet::soundEffect), "11, 17-19");
    // At the edges of ranges: the last line of one object, the first of the next.
    const Lookup bg = &CueSheet::background;
    for (const auto& [line, object] : std::initializer_list<std::pair<std::int32_t, const char*>>{
             {7, "Haikei01"}, {8, "Haikei10"}, {13, "Haikei10"}, {14, "Haikei01"}, {21, ""},
             {23, ""}, {29, "Haikei03"}}) {
        SCOPED_TRACE(line);
        const auto found = (c.*bg)(line);
        if (std::string_view(object).empty())
            EXPECT_FALSE(found);
        else
            EXPECT_EQ(found, std::string_view(object));
    }
}

TEST_F(ChannelsTest, FadeFlagsAndBloodPartsCombineOnALine) {
    using F = PictureFadeFlags;
    const struct {
        std::int32_t line;
        F flags;
    } flags[] = {
        {0, F{}},
        {1, F{true, false, false, false}},
        {2, F{false, false, true, false}},
        {3, F{false, false, false, true}},
        {4, F{false, false, false, true}},
        {5, F{true, false, false, false}},
        {6, F{true, true, true, false}},
        {7, F{}},
        {9, F{false, true, false, false}},
    };
    for (const auto& f : flags) {
        SCOPED_TRACE(f.line);
        EXPECT_EQ(sheet.fadeFlags(f.line), f.flags);
    }
    const struct {
        std::int32_t line;
        BloodCue cue;  // shown, shake, sound
    } blood[] = {
        {9, BloodCue{}},
        {10, BloodCue{true, true, true}},
        {11, BloodCue{true, false, false}},
        {12, BloodCue{true, false, true}},
        {13, BloodCue{}},
        {15, BloodCue{false, true, false}},
        {16, BloodCue{false, false, true}},
        {20, BloodCue{true, false, false}},
    };
    for (const auto& b : blood) {
        SCOPED_TRACE(b.line);
        EXPECT_EQ(sheet.blood(b.line), b.cue);
    }
}

TEST_F(ChannelsTest, MusicStartsFadesAndEnds) {
    const MusicCue fade{MusicAction::Fade, {}};
    const MusicCue end{MusicAction::End, {}};
    auto start = [](std::string_view object) { return MusicCue{MusicAction::Start, object}; };
    const struct {
        std::int32_t line;
        std::optional<MusicCue> cue;
    } cases[] = {
        {0, start("BGM14")}, {1, std::nullopt}, {13, fade}, {14, end}, {15, start("BGM02")},
        {22, std::nullopt},  {23, fade},        {24, fade}, {25, start("BGM02")}, {26, end},
        {29, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(sheet.music(c.line), c.cue);
    }
}

TEST_F(ChannelsTest, AnIndexOutsideTheDayHasNoCue) {
    for (const std::int32_t index : {-1, 30, 1'000'000}) {
        SCOPED_TRACE(index);
        EXPECT_FALSE(sheet.background(index));
        EXPECT_FALSE(sheet.overlay(index));
        EXPECT_FALSE(sheet.sPicture(index));
        EXPECT_FALSE(sheet.kPicture(index));
        EXPECT_EQ(sheet.fadeFlags(index), PictureFadeFlags{});
        EXPECT_EQ(sheet.blood(index), BloodCue{});
        EXPECT_FALSE(sheet.soundEffect(index));
        EXPECT_FALSE(sheet.music(index));
    }
}

// Three end cues beyond the given sheets, where a faded track would else stay
// kept and swallow the next start cues: on the targets of the merges 161 -> 219
// (day 3) and 98 -> 117 (day 4), and on day 4 line 381, after the fade on 380
// that follows the merge 356 -> 379.
TEST_F(CommittedCuesTest, TheAddedEndCues) {
    const MusicCue end{MusicAction::End, {}};
    EXPECT_EQ(day(3).music(219), end);
    EXPECT_EQ(day(4).music(117), end);
    EXPECT_EQ(day(4).music(381), end);
    EXPECT_EQ(day(4).music(380), (MusicCue{MusicAction::Fade, {}}));
    // The fades they close, and nothing around them.
    EXPECT_EQ(day(3).music(160), (MusicCue{MusicAction::Fade, {}}));
    EXPECT_EQ(day(4).music(97), (MusicCue{MusicAction::Fade, {}}));
    EXPECT_FALSE(day(3).music(218));
    EXPECT_FALSE(day(3).music(220));
    EXPECT_FALSE(day(4).music(118));
    EXPECT_EQ(story_->branches().mergeTarget(3, 161), 219);
    EXPECT_EQ(story_->branches().mergeTarget(4, 98), 117);

    // Each says in its file why it is there; no other cue needs a note.
    for (int d = 1; d <= 4; ++d) {
        const std::string name = cueFileName(d);
        Diagnostics faults;
        const CueSheetFile file =
            readCueSheet(d, name, testing::readFile(testing::committedData() / name), faults);
        ASSERT_TRUE(faults.empty()) << formatDiagnostic(faults.at(0));
        std::string noted;
        for (const LineRange& s : file.cues.musicEnds) {
            if (!s.note.empty()) noted += std::to_string(s.first) + " ";
        }
        EXPECT_EQ(noted, d == 3 ? "219 " : d == 4 ? "117 381 " : "") << name;
    }
}

TEST_F(CommittedCuesTest, NoSheetOutsideTheStorysDays) {
    EXPECT_EQ(story_->cues(0), nullptr);
    EXPECT_EQ(story_->cues(5), nullptr);
    EXPECT_EQ(story_->cues(-1), nullptr);
    EXPECT_EQ(Story{}.cues(0), nullptr);
    EXPECT_EQ(AllNovel::cues(AllNovel::dayCount() + 1), nullptr);
}

// A small sheet through the reader and the tables: every item form, a line
// with no cue in any channel, and cues past the day that are dropped.
TEST(CueSheetTest, ASmallSheetLooksUpAsWritten) {
    const std::string json = R"({
  "day": 2,
  "background": [{"object": "Haikei03", "lines": [[0, 2], 5]}],
  "overlay": [{"object": "FadeStart", "lines": [0]}],
  "s": [{"object": "S01", "lines": [1]}, {"object": "S02", "lines": [[2, 3]]}],
  "k": [{"object": "K16", "lines": [[8, 12]]}],
  "flags": {"KFadeS.FadeIn": [1], "KFadeS.FadeStart": [3], "KFadeK.FadeIn": [8],
            "KFadeK.FadeStart": [{"line": 9, "note": "why"}]},
  "blood": {"ranges": [[1, 3]], "shake": [1], "sound": [[2, 3]]},
  "se": [{"object": "SE01", "lines": [2]}],
  "music": {"start": [{"object": "BGM14", "lines": [0]}], "fade": [{"line": [2, 3], "note": "x"}],
            "end": [5]}
})";
    Diagnostics faults;
    const CueSheetFile file = readCueSheet(2, "small.cues.json", json, faults);
    ASSERT_TRUE(faults.empty()) << formatDiagnostic(faults.at(0));
    const CueSheet sheet(file.cues, 10);

    EXPECT_EQ(sheet.lineCount(), 10);
    EXPECT_EQ(linesOf(sheet, &CueSheet::background, "Haikei03"), "0-2, 5");
    EXPECT_EQ(sheet.overlay(0), "FadeStart");
    EXPECT_EQ(sheet.sPicture(1), "S01");
    EXPECT_EQ(linesOf(sheet, &CueSheet::sPicture, "S02"), "2-3");
    EXPECT_EQ(linesOf(sheet, &CueSheet::kPicture, "K16"), "8-9");  // 10-12 lie past the day
    EXPECT_EQ(sheet.fadeFlags(1), (PictureFadeFlags{true, false, false, false}));
    EXPECT_EQ(sheet.fadeFlags(9), (PictureFadeFlags{false, false, false, true}));
    EXPECT_EQ(sheet.blood(1), (BloodCue{true, true, false}));
    EXPECT_EQ(sheet.blood(3), (BloodCue{true, false, true}));
    EXPECT_EQ(sheet.soundEffect(2), "SE01");
    EXPECT_EQ(sheet.music(0), (MusicCue{MusicAction::Start, "BGM14"}));
    EXPECT_EQ(linesWhere(sheet,
                         [&](std::int32_t i) {
                             return sheet.music(i) == MusicCue{MusicAction::Fade, {}};
                         }),
              "2-3");
    EXPECT_EQ(sheet.music(5), (MusicCue{MusicAction::End, {}}));

    // Line 4: nothing in any channel.
    EXPECT_FALSE(sheet.background(4));
    EXPECT_FALSE(sheet.overlay(4));
    EXPECT_FALSE(sheet.sPicture(4));
    EXPECT_FALSE(sheet.kPicture(4));
    EXPECT_EQ(sheet.fadeFlags(4), PictureFadeFlags{});
    EXPECT_EQ(sheet.blood(4), BloodCue{});
    EXPECT_FALSE(sheet.soundEffect(4));
    EXPECT_FALSE(sheet.music(4));

    // A sheet that was never loaded answers like a day without cues.
    const CueSheet empty;
    EXPECT_EQ(empty.lineCount(), 0);
    EXPECT_FALSE(empty.background(0));
    EXPECT_FALSE(empty.music(0));
}

}  // namespace
}  // namespace story

// The committed cue sheets, looked up line by line, against the sheets the
// staging was written to: every channel of every day, whole entries where a
// slip would hide in a long list, single lines at the edges of ranges.

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "story/all_novel.h"
#include "story/cue_sheet.h"
#include "story/cue_sheet_file.h"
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

// One looked-up line: `object` empty means the channel is idle there.
struct Spot {
    int day;
    std::int32_t line;
    const char* object;
};

void expectSpots(const Story& story, Lookup lookup, std::initializer_list<Spot> spots) {
    for (const Spot& s : spots) {
        SCOPED_TRACE("day " + std::to_string(s.day) + " line " + std::to_string(s.line));
        const auto found = (story.cues(s.day)->*lookup)(s.line);
        if (std::string_view(s.object).empty()) {
            EXPECT_FALSE(found) << "cued " << *found;
        } else {
            EXPECT_EQ(found, std::string_view(s.object));
        }
    }
}

TEST_F(CommittedCuesTest, EachSheetSpansItsDay) {
    EXPECT_EQ(day(1).lineCount(), 465);
    EXPECT_EQ(day(2).lineCount(), 515);
    EXPECT_EQ(day(3).lineCount(), 555);
    EXPECT_EQ(day(4).lineCount(), 670);
}

TEST_F(CommittedCuesTest, Backgrounds) {
    const Lookup bg = &CueSheet::background;
    EXPECT_EQ(linesOf(day(1), bg, "Haikei02"), "33-60, 65-107, 115");
    EXPECT_EQ(linesOf(day(1), bg, "Haikei03"), "168-220, 224-288, 293-297, 310-464");
    EXPECT_EQ(linesOfAny(day(1), bg),
              "0-7, 14-60, 65-107, 115, 168-220, 224-288, 293-297, 310-464");
    EXPECT_EQ(linesOf(day(2), bg, "Haikei05"), "324-355, 358-410");
    EXPECT_EQ(linesOf(day(2), bg, "Haikei14"), "128-140, 150");
    EXPECT_EQ(linesOf(day(3), bg, "Haikei07"), "219-253, 256-269, 314-341, 355-362");
    EXPECT_EQ(linesOf(day(3), bg, "Haikei05"), "107-125, 270-303");
    EXPECT_EQ(linesOf(day(4), bg, "Haikei12"), "143-174, 237-328, 392-460, 497-552, 559-581");
    EXPECT_EQ(linesOf(day(4), bg, "Haikei14"), "175-236, 387-391, 461-483");
    expectSpots(
        *story_, bg,
        {{1, 0, "Haikei01"},   {1, 7, "Haikei01"},   {1, 8, ""},           {1, 13, ""},
         {1, 14, "Haikei10"},  {1, 25, "Haikei10"},  {1, 26, "Haikei01"},  {1, 221, ""},
         {1, 464, "Haikei03"}, {2, 3, ""},           {2, 4, "Haikei03"},   {2, 31, "Haikei03"},
         {2, 32, ""},          {2, 145, "Haikei11"}, {2, 496, "Haikei13"}, {2, 497, ""},
         {2, 514, ""},         {3, 0, "Haikei13"},   {3, 103, "Haikei13"}, {3, 104, ""},
         {3, 206, "Haikei10"}, {3, 207, ""},         {3, 372, "Haikei03"}, {3, 373, ""},
         {3, 521, "Haikei09"}, {3, 554, "Haikei12"}, {4, 45, "Haikei09"},  {4, 46, ""},
         {4, 57, ""},          {4, 58, "Haikei09"},  {4, 117, "Haikei06"}, {4, 604, ""},
         {4, 605, "Haikei15"}, {4, 669, "Haikei15"}});
}

TEST_F(CommittedCuesTest, Overlays) {
    const Lookup ov = &CueSheet::overlay;
    EXPECT_EQ(linesOf(day(1), ov, "HaikeiFadeStart"), "7, 32, 60, 107, 115, 206, 288");
    EXPECT_EQ(linesOf(day(1), ov, "HaikeiFadeEnd"), "14, 26, 33, 168, 207, 293");
    EXPECT_EQ(linesOf(day(2), ov, "FadeStart"),
              "0, 32, 73, 100, 128, 234, 259, 289, 324, 448, 458");
    EXPECT_EQ(linesOf(day(3), ov, "FadeStart"),
              "0, 78, 107, 126, 161, 168, 219, 270, 296, 342, 363, 373, 474, 521");
    EXPECT_EQ(linesOf(day(3), ov, "HaikeiFadeEnd"), "314, 344, 497");
    EXPECT_EQ(linesOf(day(4), ov, "HaikeiFadeStart"), "113, 236, 328, 460, 552, 581");
    expectSpots(*story_, ov,
                {{1, 0, "FadeStart"},
                 {1, 1, ""},
                 {1, 206, "HaikeiFadeStart"},
                 {1, 207, "HaikeiFadeEnd"},
                 {2, 4, "HaikeiFadeEnd"},
                 {2, 410, "HaikeiFadeStart"},
                 {2, 411, ""},
                 {3, 303, "HaikeiFadeStart"},
                 {4, 0, "FadeStart"},
                 {4, 387, "HaikeiFadeEnd"},
                 {4, 605, "FadeStart"},
                 {4, 606, ""}});
}

TEST_F(CommittedCuesTest, SPictures) {
    const Lookup s = &CueSheet::sPicture;
    EXPECT_EQ(linesOf(day(1), s, "S13"),
              "215-220, 243, 246-249, 298-301, 304-305, 405-407, 411-414, 460-463");
    EXPECT_EQ(linesOf(day(1), s, "S04"),
              "41-45, 71-73, 77-78, 98-99, 105-106, 115, 124, 131-133, 145-146, 152-153, 182-183, "
              "191-192, 214, 227-230, 240-241, 255, 263-264, 297, 322-326, 338-339, 367, 387-388, "
              "391-392, 416-419");
    EXPECT_EQ(linesOf(day(2), s, "S04"),
              "7-8, 16-19, 29-31, 63-64, 67, 264-266, 276-278, 281, 327-328, 345, 361-362, "
              "376-379, 397, 414, 445-447, 455-457");
    EXPECT_EQ(linesOf(day(2), s, "S14"), "299, 304-305, 309-310, 404-405");
    EXPECT_EQ(linesOf(day(3), s, "S06"),
              "113, 258-260, 264-265, 279-280, 293-295, 309, 370, 406, 411, 430-432, 437-438, "
              "449-450, 456, 465, 472-473, 528-530");
    // Day 3 shows no S07, S09 or S10.
    for (const char* absent : {"S07", "S09", "S10"}) EXPECT_EQ(linesOf(day(3), s, absent), "");
    EXPECT_EQ(linesOf(day(4), s, "S08"), "90, 421, 519-520, 561-564, 611-617");
    EXPECT_EQ(linesOf(day(4), s, "S13"), "41-42, 83-86, 95-97, 111-116, 488, 544-545");
    expectSpots(*story_, s,
                {{1, 34, "S03"},  {1, 87, "S06"},  {1, 88, "S07"},  {1, 89, ""},  {1, 374, "S08"},
                 {1, 375, "S01"}, {1, 379, "S01"}, {1, 380, "S03"}, {1, 464, ""}, {2, 338, "S01"},
                 {2, 339, "S01"}, {2, 340, "S02"}, {2, 402, "S09"}, {2, 406, ""}, {3, 107, "S02"},
                 {3, 281, "S01"}, {3, 483, "S14"}, {3, 487, "S14"}, {3, 488, ""}, {4, 25, ""},
                 {4, 26, "S06"},  {4, 505, "S07"}, {4, 631, "S04"}, {4, 632, ""}});
}

TEST_F(CommittedCuesTest, KPictures) {
    const Lookup k = &CueSheet::kPicture;
    EXPECT_EQ(linesOfAny(day(1), k), "");
    EXPECT_EQ(linesOf(day(2), k, "K06"), "194-195, 220, 230-234, 500, 504-508");
    EXPECT_EQ(linesOf(day(2), k, "K08"), "164, 177-179, 185-188, 211-212, 218-219, 244-245, 502");
    EXPECT_EQ(linesOf(day(3), k, "K06"),
              "38-40, 75-77, 152-154, 166-167, 172-173, 177-178, 215-218, 242-250, 252-253, "
              "500-501");
    EXPECT_EQ(linesOf(day(3), k, "K15"),
              "134-135, 138-140, 251, 393-395, 498-499, 514-515, 518-520");
    EXPECT_EQ(linesOf(day(4), k, "K08"),
              "159-160, 180-181, 197-198, 225-226, 230, 264-268, 324-326, 468-469, 520-521, "
              "529-530, 535-538, 543-544, 560-561, 578-579, 601-604, 641-642");
    EXPECT_EQ(linesOf(day(4), k, "K12"),
              "161-162, 229, 251-253, 473-475, 524, 580-592, 596, 636-637");
    expectSpots(*story_, k,
                {{2, 39, ""},     {2, 40, "K03"},  {2, 41, "K04"},  {2, 47, "K14"},  {2, 54, "K14"},
                 {2, 55, ""},     {2, 149, ""},    {2, 252, "K11"}, {2, 253, ""},    {3, 34, "K01"},
                 {3, 37, "K01"},  {3, 251, "K15"}, {3, 541, "K16"}, {3, 542, ""},    {4, 145, ""},
                 {4, 146, "K15"}, {4, 505, "K07"}, {4, 506, ""},    {4, 648, "K15"}, {4, 649, ""}});
}

TEST_F(CommittedCuesTest, PictureFadeFlags) {
    auto where = [](const CueSheet& sheet, bool PictureFadeFlags::*flag) {
        return linesWhere(sheet, [&](std::int32_t i) { return sheet.fadeFlags(i).*flag; });
    };
    using F = PictureFadeFlags;
    EXPECT_EQ(where(day(1), &F::sFadeIn),
              "34, 48, 70, 98, 102, 118, 140, 150, 176, 189, 203, 210, 236, 253, 291, 310, 331, "
              "345, 366, 391, 416, 425, 429, 456");
    EXPECT_EQ(where(day(1), &F::sFadeStart),
              "59, 106, 115, 146, 162, 206, 230, 268, 354, 365, 423, 427");
    EXPECT_EQ(where(day(1), &F::kFadeIn), "");
    EXPECT_EQ(where(day(1), &F::kFadeStart), "");
    EXPECT_EQ(where(day(2), &F::kFadeIn), "40, 119, 149, 156, 175, 191, 226, 236, 500");
    EXPECT_EQ(where(day(2), &F::kFadeStart), "208, 252");
    EXPECT_EQ(where(day(2), &F::sFadeIn),
              "7, 23, 56, 264, 280, 291, 309, 316, 326, 338, 359, 385, 395, 414, 425, 438");
    EXPECT_EQ(where(day(2), &F::sFadeStart), "305, 310, 354, 405, 410, 427");
    EXPECT_EQ(where(day(3), &F::kFadeIn),
              "34, 47, 60, 81, 107, 126, 134, 148, 166, 204, 208, 393, 496, 509, 514, 539");
    EXPECT_EQ(where(day(3), &F::kFadeStart), "42, 103, 130, 140, 154, 200, 206, 253, 501, 541");
    EXPECT_EQ(where(day(3), &F::sFadeIn),
              "258, 286, 298, 334, 348, 357, 387, 399, 419, 434, 464, 476, 524");
    EXPECT_EQ(where(day(3), &F::sFadeStart), "349, 532");
    EXPECT_EQ(where(day(4), &F::kFadeStart),
              "230, 253, 328, 505, 538, 544, 546, 561, 574, 600, 608, 611, 620");
    EXPECT_EQ(where(day(4), &F::kFadeIn),
              "146, 176, 195, 211, 235, 246, 257, 270, 301, 314, 324, 468, 503, 541, 545, 560, "
              "573, 578, 601, 607, 610, 617, 632");
    EXPECT_EQ(where(day(4), &F::sFadeStart),
              "411, 429, 460, 491, 500, 507, 520, 541, 545, 564, 577, 601, 610, 617, 631");
    EXPECT_EQ(where(day(4), &F::sFadeIn),
              "26, 32, 70, 100, 387, 393, 399, 414, 435, 446, 486, 505, 519, 539, 544, 561, 574, "
              "600, 608, 611, 620");

    struct Case {
        int day;
        std::int32_t line;
        F flags;
    };
    const Case cases[] = {
        {1, 34, {true, false, false, false}},  {1, 35, {}},
        {1, 59, {false, true, false, false}},  {2, 149, {false, false, true, false}},
        {3, 107, {false, false, true, false}}, {4, 505, {true, false, false, true}},
        {4, 560, {false, false, true, false}}, {4, 561, {true, false, false, true}},
        {4, 541, {false, true, true, false}},  {4, 600, {true, false, false, true}},
        {4, 601, {false, true, true, false}},  {4, 669, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("day " + std::to_string(c.day) + " line " + std::to_string(c.line));
        EXPECT_EQ(day(c.day).fadeFlags(c.line), c.flags);
    }
}

TEST_F(CommittedCuesTest, Blood) {
    auto where = [](const CueSheet& sheet, bool BloodCue::*part) {
        return linesWhere(sheet, [&](std::int32_t i) { return sheet.blood(i).*part; });
    };
    struct Day {
        int day;
        const char* ranges;
        const char* shake;
        const char* sound;
    };
    const Day days[] = {
        {1, "247-249, 300-309, 401-414, 454-463", "247, 300, 401, 406, 409, 454",
         "247, 406, 409, 454"},
        {2, "48-54, 123-127, 199-210, 250-257, 320-323", "48, 123, 199, 250, 320",
         "48, 123, 199, 250, 320"},
        {3, "40-46, 114-125, 207-218, 390-395, 530-536", "40, 114, 123, 207, 390, 530",
         "40, 114, 123, 207, 390, 530"},
        {4, "46-57, 168-174, 202-209, 259-268, 484-496, 554-558, 572-604",
         "46, 51, 168, 202, 259, 484, 554, 572", "46, 51, 168, 202, 259, 484, 554, 572"},
    };
    for (const Day& d : days) {
        SCOPED_TRACE("day " + std::to_string(d.day));
        EXPECT_EQ(where(day(d.day), &BloodCue::shown), d.ranges);
        EXPECT_EQ(where(day(d.day), &BloodCue::shake), d.shake);
        EXPECT_EQ(where(day(d.day), &BloodCue::sound), d.sound);
    }
    EXPECT_EQ(day(1).blood(247), (BloodCue{true, true, true}));
    EXPECT_EQ(day(1).blood(248), (BloodCue{true, false, false}));
    EXPECT_EQ(day(1).blood(300), (BloodCue{true, true, false}));
    EXPECT_EQ(day(1).blood(246), BloodCue{});
    // Day 2 line 312 plays SE02 but lies in no blood range and is no shake line.
    EXPECT_EQ(day(2).blood(312), BloodCue{});
    EXPECT_EQ(day(3).blood(123), (BloodCue{true, true, true}));
}

TEST_F(CommittedCuesTest, SoundEffects) {
    const Lookup se = &CueSheet::soundEffect;
    EXPECT_EQ(linesOf(day(1), se, "SE02"), "401, 406, 409");
    EXPECT_EQ(linesOfAny(day(1), se), "221, 354, 394, 401, 406, 409");
    EXPECT_EQ(linesOf(day(2), se, "SE01"), "92, 104, 109, 111");
    EXPECT_EQ(linesOfAny(day(2), se), "92, 104, 109, 111, 115, 143, 312, 320, 497");
    EXPECT_EQ(linesOf(day(3), se, "SE07"), "114, 123, 390");
    EXPECT_EQ(linesOfAny(day(3), se), "114, 123, 205, 207, 390, 442, 530");
    EXPECT_EQ(linesOfAny(day(4), se), "385, 457, 484, 554");
    expectSpots(*story_, se,
                {{1, 221, "SE04"},
                 {1, 354, "SE05"},
                 {1, 400, ""},
                 {2, 312, "SE02"},
                 {2, 143, "SE03"},
                 {2, 497, "SE06"},
                 {3, 205, "SE05"},
                 {3, 207, "SE08"},
                 {3, 442, "SE09"},
                 {3, 530, "SE10"},
                 {4, 457, "SE11"},
                 {4, 484, "SE02"},
                 {4, 554, "SE08"},
                 {4, 555, ""}});
}

TEST_F(CommittedCuesTest, Music) {
    auto where = [](const CueSheet& sheet, MusicCue cue) {
        return linesWhere(sheet, [&](std::int32_t i) { return sheet.music(i) == cue; });
    };
    const MusicCue fade{MusicAction::Fade, {}};
    const MusicCue end{MusicAction::End, {}};
    auto start = [](std::string_view object) { return MusicCue{MusicAction::Start, object}; };

    EXPECT_EQ(where(day(1), start("BGM02")), "168, 187, 234, 270, 310, 329");
    EXPECT_EQ(where(day(1), fade),
              "13, 32, 53, 106, 115, 142, 163, 206, 236, 271, 289, 308, 343, 345, 394, 436");
    EXPECT_EQ(where(day(1), end),
              "14, 33, 54, 107, 116, 143, 164, 207, 237, 272, 290, 309, 346, 365, 395, 437");
    EXPECT_EQ(where(day(2), start("BGM15")), "325, 336, 385");
    EXPECT_EQ(where(day(2), fade), "31, 54, 71, 127, 223, 288, 294, 323, 351, 376, 410, 487");
    EXPECT_EQ(where(day(2), end), "32, 72, 199, 224, 295, 324, 352, 377, 411");
    EXPECT_EQ(where(day(3), start("BGM06")), "373, 381, 417");
    EXPECT_EQ(where(day(3), fade), "46, 65, 94, 160, 167, 181, 295, 354, 421, 469, 483, 520, 546");
    EXPECT_EQ(where(day(3), end),
              "34, 66, 95, 114, 168, 182, 219, 303, 313, 390, 422, 442, 470, 484, 521");
    EXPECT_EQ(where(day(4), start("BGM12")), "75, 99, 157, 180, 193, 364, 485");
    EXPECT_EQ(where(day(4), fade),
              "19, 31, 57, 97, 116, 173, 209, 241, 331, 378, 380, 422, 444, 496, 516, 530, 604, "
              "648");
    EXPECT_EQ(where(day(4), end), "20, 32, 117, 174, 242, 309, 332, 381, 423, 445, 517, 531, 554, 605");

    struct Case {
        int day;
        std::int32_t line;
        std::optional<MusicCue> cue;
    };
    const Case cases[] = {
        {1, 0, start("BGM14")},
        {1, 12, std::nullopt},
        {1, 13, fade},
        {1, 14, end},
        {1, 46, start("BGM15")},
        {1, 298, start("BGM12")},
        {1, 389, start("BGM03")},
        {2, 4, start("BGM14")},
        {2, 38, start("BGM11")},
        {2, 469, start("BGM06")},
        {2, 470, std::nullopt},
        {3, 126, start("BGM14")},
        {3, 447, start("BGM10")},
        {3, 510, start("BGM08")},
        {4, 0, start("BGM03")},
        {4, 347, start("BGM02")},
        {4, 573, start("BGM01")},
        {4, 606, start("BGM08")},
        {4, 532, start("BGM11")},
        {4, 669, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("day " + std::to_string(c.day) + " line " + std::to_string(c.line));
        EXPECT_EQ(day(c.day).music(c.line), c.cue);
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
        for (const LineSpan& s : file.cues.musicEnds) {
            if (!s.note.empty()) noted += std::to_string(s.first) + " ";
        }
        EXPECT_EQ(noted, d == 3 ? "219 " : d == 4 ? "117 381 " : "") << name;
    }
}

TEST_F(CommittedCuesTest, NoSheetOutsideTheFourDays) {
    EXPECT_EQ(story_->cues(0), nullptr);
    EXPECT_EQ(story_->cues(5), nullptr);
    EXPECT_EQ(story_->cues(-1), nullptr);
    EXPECT_EQ(Story{}.cues(0), nullptr);
    EXPECT_EQ(AllNovel::cues(5), nullptr);
    ASSERT_NE(AllNovel::cues(1), nullptr);
}

TEST_F(CommittedCuesTest, AnIndexOutsideTheDayHasNoCue) {
    for (const std::int32_t index : {-1, 465, 1'000'000}) {
        SCOPED_TRACE(index);
        const CueSheet& sheet = day(1);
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

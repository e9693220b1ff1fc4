// Reading the slot sheet: the committed one loads whole, and a faulty one is refused with
// every fault named at its line in one pass.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "assetgen/cast_sheet.h"
#include "assetgen_test_support.h"

namespace assetgen {
namespace {

TEST(CastSheet, CommittedSheetLoadsEverySlot) {
    std::vector<std::string> faults;
    const auto sheet = CastSheet::load(castSheetPath(), faults);
    ASSERT_TRUE(sheet) << (faults.empty() ? "" : faults.front());
    EXPECT_TRUE(faults.empty());
    // These counts mirror the committed cast.json, so adding or removing a slot there means
    // changing them here too.
    EXPECT_EQ(sheet->backgrounds().size(), 14u);
    EXPECT_EQ(sheet->figures().size(), 30u);
    EXPECT_EQ(sheet->effects().size(), 1u);
    EXPECT_EQ(sheet->music().size(), 15u);
    EXPECT_EQ(sheet->sounds().size(), 18u);
    // A picture carries its character's kind from the cast list.
    const auto& figs = sheet->figures();
    const auto k13 =
        std::find_if(figs.begin(), figs.end(), [](const FigureEntry& f) { return f.slot == "K13"; });
    ASSERT_NE(k13, figs.end());
    EXPECT_EQ(k13->kind, "nameless");
    EXPECT_EQ(k13->layer, "K");
    EXPECT_TRUE(k13->silhouette.has("no_face"));
}

// A minimal valid sheet, one entry of each kind; the cases below break one thing in it.
std::string sheetWith(const std::string& background, const std::string& picture,
                      const std::string& music, const std::string& sound) {
    // Each fragment is meant to fill one line, which keeps the line numbers used by the fault
    // cases fixed. A fragment with a line break of its own pushes everything after it down.
    return "{\n"
           "  \"characters\": [\n"
           "    {\"id\": \"mio\", \"kind\": \"dead\"}\n"
           "  ],\n"
           "  \"backgrounds\": [\n" +
           background +
           "\n  ],\n"
           "  \"pictures\": [\n" +
           picture +
           "\n  ],\n"
           "  \"music\": [\n" +
           music +
           "\n  ],\n"
           "  \"sound_effects\": [\n" +
           sound +
           "\n  ]\n"
           "}\n";
}

// The four entries below are valid as they stand. The fault cases find text in them by its exact
// spelling, quotes and spacing included, so editing an entry can break cases further down.
const std::string kBackground =
    R"(    {"slot": "Haikei01", "time_of_day": "dusk", "palette": ["#112233", "#445566", "#778899"], "shapes": ["sea"]})";
const std::string kPicture =
    R"(    {"slot": "K15", "layer": "K", "character": "mio", "silhouette": {"hair": "long", "height": "child", "build": "slim", "clothing": "dress", "extras": ["wet"]}, "main_color": "#F7F7F2", "accent_color": "#E9A94A"})";
const std::string kMusic =
    R"(    {"slot": "BGM01", "bpm": 120, "key": "D", "scale": "minor", "instruments": ["pulse", "strings"]})";
const std::string kSound = R"(    {"slot": "SE01", "duration": 1.2, "synthesis": ["wood_knock"]})";

TEST(CastSheet, MinimalSheetLoads) {
    std::vector<std::string> faults;
    const auto sheet =
        CastSheet::parse(sheetWith(kBackground, kPicture, kMusic, kSound), "cast.json", faults);
    ASSERT_TRUE(sheet) << (faults.empty() ? "" : faults.front());
    // The picture itself gives no kind; it names the character mio, whose entry in the sheet says
    // dead.
    EXPECT_EQ(sheet->figures().at(0).kind, "dead");
    // A picture that says nothing of its face or facing gets a neutral face, front on.
    EXPECT_EQ(sheet->figures().at(0).expression, "neutral");
    EXPECT_EQ(sheet->figures().at(0).view, "front");
    EXPECT_FLOAT_EQ(sheet->music().at(0).bpm, 120.0f);
}

TEST(CastSheet, TheOlderTurnWordsStillSayWhichWayAFigureFaces) {
    for (const auto& [extra, view] : std::vector<std::pair<std::string, std::string>>{
             {"half_turned", "over_shoulder"}, {"back_turned", "back"}}) {
        std::string picture = kPicture;
        // The 5 counts the quotes around wet. The word is put back with the extra behind it, so
        // the list becomes wet and half_turned, and the turn word has to be found in second place.
        picture.replace(picture.find("\"wet\""), 5, "\"wet\", \"" + extra + "\"");
        std::vector<std::string> faults;
        const auto sheet = CastSheet::parse(sheetWith(kBackground, picture, kMusic, kSound), "cast.json", faults);
        ASSERT_TRUE(sheet) << (faults.empty() ? "" : faults.front());
        EXPECT_EQ(sheet->figures().at(0).view, view);
    }
}

// One broken sheet and what must be said of it: text is the whole sheet, line is where the fault
// sits, and message is only a part of the expected wording.
struct FaultCase {
    const char* what;
    std::string text;
    int line;
    const char* message;
};

TEST(CastSheet, FaultsNameTheLineAndTheProblem) {
    // Replaces the first match only. Text that is not there makes replace throw, so a case cannot
    // slip through with its sheet unbroken. Optional keys are added by swapping the layer key for
    // the new key followed by layer, which keeps the entry on its line.
    auto swap = [](std::string s, const std::string& from, const std::string& to) {
        s.replace(s.find(from), from.size(), to);
        return s;
    };
    // Line 6 holds the background, 9 the picture, 12 the music, 15 the sound.
    const std::vector<FaultCase> cases = {
        {"unknown shape",
         sheetWith(swap(kBackground, "\"sea\"", "\"volcano\""), kPicture, kMusic, kSound), 6,
         "Haikei01: \"shapes\" holds the unknown word \"volcano\""},
        {"bad colour", sheetWith(swap(kBackground, "#445566", "#44556"), kPicture, kMusic, kSound),
         6, "\"#44556\", which is not a #RRGGBB colour"},
        {"unknown time", sheetWith(swap(kBackground, "dusk", "noon"), kPicture, kMusic, kSound), 6,
         "unknown time_of_day \"noon\""},
        {"unknown extra",
         sheetWith(kBackground, swap(kPicture, "\"wet\"", "\"wings\""), kMusic, kSound), 9,
         "K15: \"extras\" holds the unknown word \"wings\""},
        {"stranger", sheetWith(kBackground, swap(kPicture, "\"mio\"", "\"kaito\""), kMusic, kSound),
         9, "character \"kaito\" is not in the cast"},
        {"unknown expression",
         sheetWith(kBackground, swap(kPicture, "\"layer\"", "\"expression\": \"smirk\", \"layer\""),
                   kMusic, kSound),
         9, "K15: unknown expression \"smirk\""},
        {"unknown view",
         sheetWith(kBackground, swap(kPicture, "\"layer\"", "\"view\": \"profile\", \"layer\""),
                   kMusic, kSound),
         9, "K15: unknown view \"profile\""},
        {"unknown sex",
         sheetWith(kBackground, swap(kPicture, "\"layer\"", "\"sex\": \"girl\", \"layer\""), kMusic,
                   kSound),
         9, "K15: unknown sex \"girl\""},
        {"age", sheetWith(kBackground, swap(kPicture, "\"layer\"", "\"age\": 400, \"layer\""), kMusic, kSound),
         9, "\"age\" is 400, outside 1 to 110"},
        {"hair colour",
         sheetWith(kBackground, swap(kPicture, "\"layer\"", "\"hair_color\": \"black\", \"layer\""),
                   kMusic, kSound),
         9, "\"hair_color\" is not a #RRGGBB colour"},
        {"tempo", sheetWith(kBackground, kPicture, swap(kMusic, "120", "400"), kSound), 12,
         "\"bpm\" is 400, outside 40 to 180"},
        {"key", sheetWith(kBackground, kPicture, swap(kMusic, "\"D\"", "\"H\""), kSound), 12,
         "unknown key \"H\""},
        {"scale", sheetWith(kBackground, kPicture, swap(kMusic, "minor", "blues"), kSound), 12,
         "unknown scale \"blues\""},
        {"too long", sheetWith(kBackground, kPicture, kMusic, swap(kSound, "1.2", "9")), 15,
         "\"duration\" is 9, outside 0.2 to 3"},
        {"file name", sheetWith(kBackground, kPicture, kMusic, swap(kSound, "SE01", "../SE01")), 15,
         "may hold only letters, digits and underscores"},
        {"not JSON",
         sheetWith(kBackground, kPicture, swap(kMusic, "\"bpm\": 120", "\"bpm\" 120"), kSound), 12,
         "not valid JSON"},
    };
    for (const FaultCase& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::string> faults;
        // One broken value must give exactly one fault, so a refused word may not set off further
        // complaints about the same entry.
        EXPECT_FALSE(CastSheet::parse(c.text, "cast.json", faults));
        ASSERT_EQ(faults.size(), 1u) << faults.front();
        EXPECT_EQ(faults[0].rfind("cast.json:" + std::to_string(c.line) + ": ", 0), 0u)
            << faults[0];
        EXPECT_NE(faults[0].find(c.message), std::string::npos) << faults[0];
    }
}

TEST(CastSheet, ReportsEveryFaultInOnePass) {
    std::string pictures = kPicture + ",\n" + kPicture;  // K15 twice
    std::string sound = kSound;
    sound.replace(sound.find("wood_knock"), 10, "kazoo");
    std::vector<std::string> faults;
    EXPECT_FALSE(
        CastSheet::parse(sheetWith(kBackground, pictures, kMusic, sound), "cast.json", faults));
    // Both faults have to be there, the picture's before the sound's: the first must not end the
    // reading, and the order follows the sheet.
    ASSERT_EQ(faults.size(), 2u);
    EXPECT_NE(faults[0].find("K15: the slot is named twice"), std::string::npos) << faults[0];
    EXPECT_NE(faults[1].find("SE01: \"synthesis\" holds the unknown word \"kazoo\""),
              std::string::npos)
        << faults[1];
}

TEST(CastSheet, MissingFileIsReported) {
    std::vector<std::string> faults;
    EXPECT_FALSE(CastSheet::load("/nonexistent/cast.json", faults));
    ASSERT_EQ(faults.size(), 1u);
    // With no text read there is no line to name, so the message follows the path directly. The
    // whole string is compared here, unlike in the fault cases above.
    EXPECT_EQ(faults[0], "/nonexistent/cast.json: cannot be read");
}

}  // namespace
}  // namespace assetgen

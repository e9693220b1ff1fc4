// `lumitera check` and the app's start read the same screens the same way:
// on every mutated data folder both pass or both refuse, with the file named.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "support/app_run.h"

namespace {

namespace fs = std::filesystem;

// Binary mode keeps each byte outside the replaced text as it was.
std::string readText(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Changes the first occurrence only. The search text must be present, so a layout that has been
// reworded fails here by name and does not run unmutated.
void replaceIn(const fs::path& p, const std::string& from, const std::string& to) {
    std::string text = readText(p);
    const auto at = text.find(from);
    ASSERT_NE(at, std::string::npos) << from << " in " << p;
    text.replace(at, from.size(), to);
    std::ofstream(p, std::ios::binary | std::ios::trunc) << text;
}

// The pointer "to" is looked at first: null leaves the data as it is, whatever "from" holds.
// Otherwise an empty "from" removes the file, and any other has its text replaced by "to", which
// may be empty.
struct Mutation {
    const char* name;
    const char* file;  // under layouts/
    const char* from;  // empty: the file is removed
    const char* to;
};

const Mutation kMutations[] = {
    {"Unchanged", "Result.json", "", nullptr},
    {"ResultMissing", "Result.json", "", ""},
    {"ErrorMissing", "Error.json", "", ""},
    {"StartAdmobMissing", "StartAdmob.json", "", ""},
    {"ResultCutShort", "Result.json", "\"Yarinaoshi\": \"Yarinaoshi\"", ""},
    {"ResultUnknownReference", "Result.json", "\"Yarinaoshi\": \"Yarinaoshi\"",
     "\"Yarinaoshi\": \"Nowhere\""},
    {"ErrorUnknownComponent", "Error.json", "{\"type\": \"Button\"}", "{\"type\": \"Buton\"}"},
    {"ErrorUnknownHandler", "Error.json", "\"handler\": \"Back\"", "\"handler\": \"Away\""},
    {"EndingsMissing", "Endings.json", "", ""},
    {"CreditsMissing", "Credits.json", "", ""},
    {"EndingsReplayWithoutItsScreen", "Endings.json", "\"row\": 3, \"Screen\": \"Endings\"",
     "\"row\": 3, \"Screen\": \"Nowhere\""},
    {"CreditsRollStandingStill", "Credits.json", "\"speed\": 70", "\"speed\": 0"},
    {"StartAdmobObjectsNotAList", "StartAdmob.json", "{\"objects\": [", "{\"objects\": 5, \"x\": ["},
    // The day buttons' room too small for the story's four days.
    {"ResultDaysWithoutRoom", "Result.json", "\"area\": [90, 940, 900, 300]",
     "\"area\": [90, 940, 900, 130]"},
    // The day buttons moved off the canvas's right edge.
    {"ResultDaysOffTheCanvas", "Result.json",
     "[90, 940, 420, 130],\n   \"repeat\": {\"per\": \"day\", \"area\": [90, 940,",
     "[700, 940, 420, 130],\n   \"repeat\": {\"per\": \"day\", \"area\": [700, 940,"},
    // The tabs moved onto the back button.
    {"EndingsTabsOnTheBackButton", "Endings.json",
     "\"rect\": [60, 200, 222, 130], \"repeat\": {\"per\": \"day\", \"area\": [60, 200,",
     "\"rect\": [60, 100, 222, 130], \"repeat\": {\"per\": \"day\", \"area\": [60, 100,"},
    {"StartAdmobBadRect", "StartAdmob.json", "[0, 0, 1080, 1920]", "[0, 0, \"wide\", 1920]"},
    // A control under a thumb's size: the endings screen's back button as
    // it once was, 96 pixels tall (37 points on a phone).
    {"EndingsBackUnderAThumb", "Endings.json", "\"rect\": [40, 40, 220, 130]", "\"rect\": [40, 40, 220, 96]"},
};

class ScreenCheckApp : public ::testing::TestWithParam<Mutation> {};

TEST_P(ScreenCheckApp, CheckAndTheStartAgree) {
    const Mutation& m = GetParam();
    const fs::path dir = testsupport::scratchDir("screens");
    const fs::path data = dir / "data";
    // Each case mutates a copy of its own, so the committed data and the other cases stay
    // untouched.
    fs::copy(LUMITERA_DATA_DIR, data, fs::copy_options::recursive);
    const fs::path file = data / "layouts" / m.file;
    // Tests for a null pointer, not an empty string: "ResultMissing" has an empty "to" and is
    // still a mutation.
    const bool unchanged = m.to == nullptr;
    if (!unchanged) {
        if (std::string(m.from).empty()) {
            fs::remove(file);
        } else {
            replaceIn(file, m.from, m.to);
        }
    }

    const std::string bin = LUMITERA_BINARY;
    testsupport::AppRun check = testsupport::runApp(bin + " check --data " + data.string(), dir);
    // Runs on the same mutated folder as the check, so a difference between the two can only lie
    // in how they read it.
    testsupport::AppRun start = testsupport::runApp(
        bin + " --headless --data " + data.string() + " --store " + (dir / "p.dat").string() +
            " --script - --trace " + (dir / "trace.jsonl").string(),
        dir);
    EXPECT_EQ(check.status, unchanged ? 0 : 2) << check.err;
    EXPECT_EQ(start.status, unchanged ? 0 : 2) << start.err;
    if (!unchanged) {
        // The full path is required, which also makes the first line comparison below meaningful:
        // an empty error output, which would be found in any text, already fails here.
        EXPECT_NE(check.err.find(file.string()), std::string::npos) << check.err;
        EXPECT_NE(start.err.find(file.string()), std::string::npos) << start.err;
        // The start says what check says.
        const std::string first = check.err.substr(0, check.err.find('\n'));
        // The first line of the check's output must appear word for word in the start's, which may
        // say more around it.
        EXPECT_NE(start.err.find(first), std::string::npos) << first << "\n---\n" << start.err;
    }
    fs::remove_all(dir);
}

// Names each case after its mutation, as in
// Mutations/ScreenCheckApp.CheckAndTheStartAgree/ResultMissing, so one can be run by filter.
INSTANTIATE_TEST_SUITE_P(Mutations, ScreenCheckApp, ::testing::ValuesIn(kMutations),
                         [](const auto& p) { return std::string(p.param.name); });

}  // namespace

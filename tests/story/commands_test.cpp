// The commands as a writer runs them: the built binary, its output and its
// exit status.

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <string>

#include "story_test_support.h"

namespace story {
namespace {

// A status of -1 means there is no exit code: the pipe could not be opened or the process did not
// exit normally.
struct BinaryRun {
    int status;
    std::string output;  // stdout and stderr together
};

// Runs the binary through the shell and collects what it prints. args goes into the command line
// as it is, so callers must quote paths themselves.
BinaryRun lumitera(const std::string& args) {
    const std::string command = std::string("'") + LUMITERA_BINARY + "' " + args + " 2>&1";
    BinaryRun run{-1, {}};
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe) return run;
    char buffer[4096];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) run.output.append(buffer, n);
    // Called after reading to the end of output, since closing earlier could cut off a program
    // that is still writing. pclose returns a wait status, not the exit code, hence the macros.
    const int raw = ::pclose(pipe);
    run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    return run;
}

// Keeps a path with spaces as one shell word. The path itself must not contain a single quote.
std::string quoted(const std::filesystem::path& p) {
    return "'" + p.string() + "'";
}

TEST(CommandsTest, CheckPassesOnTheDefaultData) {
    const BinaryRun run = lumitera("check");
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_NE(run.output.find("all checks hold"), std::string::npos) << run.output;
}

TEST(CommandsTest, CheckFailsWithFileAndLine) {
    testing::DataCopy data;
    data.editEntries("Bun01.txt", [](auto& e) { e.at(25) = "BADEND「違う題」"; });
    const BinaryRun run = lumitera("check --data " + quoted(data.path()));
    EXPECT_EQ(run.status, 2);
    EXPECT_NE(run.output.find(data.file("Bun01.txt").string() +
                              ":26: entry 25 must repeat entry 24: it is a run-end line"),
              std::string::npos)
        << run.output;
}

TEST(CommandsTest, CheckFailsOnACueSheetFault) {
    testing::DataCopy data;
    ASSERT_TRUE(
        data.replace("Bun02.cues.json", "\"shake\":  [48, 123,", "\"shake\":  [48, 123, 312,"));
    const BinaryRun run = lumitera("check --data " + quoted(data.path()));
    EXPECT_EQ(run.status, 2);
    // Looked up in the edited file, so the expected position follows the sheet when lines are
    // added above it.
    const int line = testing::lineOfText(data.file("Bun02.cues.json"), "\"shake\"");
    EXPECT_NE(run.output.find(data.file("Bun02.cues.json").string() + ":" + std::to_string(line) +
                              ": line 312 is a shake line outside every blood range"),
              std::string::npos)
        << run.output;
}

TEST(CommandsTest, RoutesPrintsTheDays) {
    const BinaryRun run = lumitera("routes --data=" + quoted(testing::committedData()));
    EXPECT_EQ(run.status, 0) << run.output;
    // 648 is the clear line of day 4.
    EXPECT_NE(run.output.find("highest line reached: 648"), std::string::npos) << run.output;
}

TEST(CommandsTest, BadArgumentsAreRefused) {
    for (const char* args : {"check --frobnicate", "check --data", "routes --day 0",
                             "routes --day x", "routes --day 05", "check --day 1"}) {
        SCOPED_TRACE(args);
        const BinaryRun run = lumitera(args);
        EXPECT_EQ(run.status, 2) << run.output;
        // One newline over both output streams: the refusal is a single line with nothing printed
        // around it.
        EXPECT_EQ(std::count(run.output.begin(), run.output.end(), '\n'), 1) << run.output;
        EXPECT_NE(run.output.find("; see lumitera "), std::string::npos) << run.output;
    }
    // A day the story does not have: the story says which it has.
    for (const char* command : {"routes", "map --dot -"}) {
        SCOPED_TRACE(command);
        const BinaryRun run =
            lumitera(std::string(command) + " --day 5 --data=" + quoted(testing::committedData()));
        // Day 5 is a well-formed number, so the refusal has to come from the loaded story.
        EXPECT_EQ(run.status, 2) << run.output;
        EXPECT_NE(run.output.find("--day 5: the story in "), std::string::npos) << run.output;
        EXPECT_NE(run.output.find(" has days 1, 2, 3 or 4\n"), std::string::npos) << run.output;
    }
}

}  // namespace
}  // namespace story

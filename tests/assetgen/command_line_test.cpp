/*
 * Checks how argument lists become settings or a refusal. Each test hands CommandLine::parse a
 * list and an error string: a good list gives a value whose fields are read, a bad one gives
 * nothing and leaves its reason in the string. Messages are compared whole, so rewording one in
 * the parser means changing it here too.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "assetgen/command_line.h"

namespace assetgen {
namespace {

TEST(CommandLine, ReadsCastOutAndJobs) {
    std::string error;
    const auto cl = CommandLine::parse(
        {"--cast", "data/story/cast.json", "--out", "build/assets", "--jobs", "2"}, error);
    ASSERT_TRUE(cl) << error;
    EXPECT_EQ(cl->cast, "data/story/cast.json");
    EXPECT_EQ(cl->out, "build/assets");
    EXPECT_EQ(cl->jobs, 2);
    // Options may come in either order. Without --jobs the count is 0, which cannot be asked for
    // by hand since the accepted range starts at 1.
    const auto defaults = CommandLine::parse({"--out", "a", "--cast", "b"}, error);
    ASSERT_TRUE(defaults) << error;
    EXPECT_EQ(defaults->jobs, 0);
    // Only the first equals sign splits name from value, so "--out=o=1" gives "o=1".
    const auto joined = CommandLine::parse({"--cast=c.json", "--out=o=1", "--jobs=3"}, error);
    ASSERT_TRUE(joined) << error;
    EXPECT_EQ(joined->cast, "c.json");
    EXPECT_EQ(joined->out, "o=1");
    EXPECT_EQ(joined->jobs, 3);
}

TEST(CommandLine, MusicLevelsNeedTheCastAloneAndWriteNothing) {
    std::string error;
    const auto cl = CommandLine::parse({"--cast", "c.json", "--music-levels", "--jobs", "4"}, error);
    ASSERT_TRUE(cl) << error;
    EXPECT_TRUE(cl->musicLevels);
    EXPECT_TRUE(cl->out.empty());
    EXPECT_EQ(cl->jobs, 4);
    EXPECT_FALSE(CommandLine::parse({"--cast", "c.json", "--out", "o"}, error)->musicLevels);
}

TEST(CommandLine, RefusesMalformedArguments) {
    struct Case {
        std::vector<std::string> args;
        const char* message;
    };
    // An empty value, as in "--out=", counts as not given. An unknown option is named without its
    // value, so "--fast=1" is reported as "--fast".
    const std::vector<Case> cases = {
        {{"--cast", "c.json"}, "both --cast and --out are needed"},
        {{"--cast", "c.json", "--out"}, "--out needs a folder"},
        {{"--cast", "c.json", "--out", "o", "--jobs", "0"},
         "--jobs wants a whole number from 1 to 256, not \"0\""},
        {{"--cast", "c.json", "--out", "o", "--jobs", "2x"},
         "--jobs wants a whole number from 1 to 256, not \"2x\""},
        {{"--cast", "c.json", "--out", "o", "--fast"}, "unknown argument \"--fast\""},
        {{"--cast", "c.json", "--out", "o", "--fast=1"}, "unknown argument \"--fast\""},
        {{"--cast", "c.json", "--out=", "--jobs", "2"}, "both --cast and --out are needed"},
        {{"--music-levels"}, "--music-levels takes --cast alone (and --jobs)"},
        {{"--cast", "c.json", "--out", "o", "--music-levels"},
         "--music-levels takes --cast alone (and --jobs)"},
        {{"--cast", "c.json", "--music-levels=1"}, "--music-levels takes no value"},
    };
    for (const Case& c : cases) {
        // Fresh for each case, so a message left from the one before cannot satisfy the
        // comparison.
        std::string error;
        EXPECT_FALSE(CommandLine::parse(c.args, error));
        EXPECT_EQ(error, c.message);
    }
}

}  // namespace
}  // namespace assetgen

/*
 * Feeds single script lines to parseScriptLine and checks the ParsedLine that comes back, which
 * holds a command variant or, for a malformed line, none and an error text. One test covers the
 * accepted forms up to their limits, one the refused lines and one tabs as separators. The tab
 * test reads its lines through parsedAs, so a wrong parse is reported and the test goes on to its
 * next line.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <variant>

#include "frontends/script/script_command.h"

using namespace frontends;

namespace {

TEST(ScriptCommand, ParsesEveryCommandForm) {
    // Blank and comment-only lines hold no command either, so a caller has to test command before
    // reading it.
    EXPECT_FALSE(parseScriptLine("").command);
    EXPECT_FALSE(parseScriptLine("   # a comment").command);
    EXPECT_EQ(std::get<FramesCmd>(*parseScriptLine("frames 12").command).count, 12);
    EXPECT_DOUBLE_EQ(std::get<WaitCmd>(*parseScriptLine("wait 0.25").command).seconds, 0.25);
    EXPECT_EQ(std::get<TapNameCmd>(*parseScriptLine("tap NextPage").command).name, "NextPage");
    auto p = std::get<TapPointCmd>(*parseScriptLine("tap 540 1700.5").command);
    EXPECT_FLOAT_EQ(p.x, 540);
    EXPECT_FLOAT_EQ(p.y, 1700.5f);
    auto u = std::get<UntilCmd>(*parseScriptLine("until page line=7 choice.marker=\"1\" max 5").command);
    EXPECT_EQ(u.event, "page");
    // Only line and choice.marker count as fields; max goes to maxSeconds. The quotes stay in the
    // value, so "1" in quotes differs from a bare 1.
    ASSERT_EQ(u.fields.size(), 2u);
    EXPECT_EQ(u.fields[1].first, "choice.marker");
    EXPECT_EQ(u.fields[1].second, "\"1\"");
    EXPECT_DOUBLE_EQ(u.maxSeconds, 5);
    // Without max the limit is 60 seconds.
    EXPECT_DOUBLE_EQ(std::get<UntilCmd>(*parseScriptLine("until screen").command).maxSeconds, 60);
    EXPECT_EQ(std::get<EchoCmd>(*parseScriptLine("echo  step 3 done ").command).text, "step 3 done");
    EXPECT_TRUE(std::holds_alternative<QuitCmd>(*parseScriptLine("quit").command));
    // The largest a line may ask for, and quotes closed or taken as they stand.
    EXPECT_EQ(std::get<FramesCmd>(*parseScriptLine("frames 100000000").command).count, 100000000);
    // The limit is inclusive: 86400 passes, while 86400.5 is refused in the next test.
    EXPECT_TRUE(parseScriptLine("wait 86400").command);
    EXPECT_TRUE(parseScriptLine("until page max 86400").command);
    // An escaped quote does not end the value, and its backslash is kept.
    EXPECT_EQ(std::get<UntilCmd>(*parseScriptLine("until page text=\"a \\\" b\"").command)
                  .fields[0].second,
              "\"a \\\" b\"");
    EXPECT_EQ(std::get<EchoCmd>(*parseScriptLine("echo say \"hi").command).text, "say \"hi");
    EXPECT_EQ(framesFor(1, 1.0f / 60), 60);
    EXPECT_EQ(framesFor(0, 1.0f / 60), 0);
    // 86400 / 1e-7 is 8.64e11 frames, far above the 100000000 a frames line may ask for, so there
    // is no count.
    EXPECT_EQ(framesFor(86400, 1e-7f), std::nullopt);
    // The caller supplies the extra command names; without them close-ad is refused, as the next
    // test checks.
    auto x = std::get<ExtraCmd>(*parseScriptLine("close-ad now", {"close-ad"}).command);
    EXPECT_EQ(x.args, std::vector<std::string>{"now"});
}

TEST(ScriptCommand, RejectsMalformedLinesWithAReason) {
    for (const char* bad : {"frames", "frames -1", "frames 1.5", "wait", "wait soon", "wait -1",
                            "tap", "tap 1 2 3", "tap x 2", "until", "until page line",
                            "until page max", "until page max 0", "until page max 2 line=3",
                            "quit now", "jump 3", "close-ad", "frames 100000001",
                            "frames 123456789012345678901", "wait 86400.5", "wait 1e18",
                            "until page max 1e19", "until page max 86401",
                            "until page text=\"open", "until page text=\"a\\\"", "tap 1e300 0",
                            "tap 0 -2e6", "tap \"Next"}) {
        auto r = parseScriptLine(bad);
        EXPECT_FALSE(r.command) << bad;
        EXPECT_FALSE(r.error.empty()) << bad;
    }
}

// The command of `line` as a T; a test failure, not an exception, when the
// line is malformed or another command.
template <typename T>
std::optional<T> parsedAs(const std::string& line) {
    const ParsedLine p = parseScriptLine(line);
    // The empty case is tested first, as dereferencing an empty optional is undefined.
    if (!p.command || !std::holds_alternative<T>(*p.command)) {
        ADD_FAILURE() << "'" << line << "' was not read as meant" << (p.error.empty() ? "" : ": ")
                      << p.error;
        return std::nullopt;
    }
    return std::get<T>(*p.command);
}

TEST(ScriptCommand, ATabSeparatesWordsAsABlankDoes) {
    // Scripts written in an editor that indents with tabs.
    if (auto t = parsedAs<TapNameCmd>("tap\tNextPage")) {
        EXPECT_EQ(t->name, "NextPage");
    }
    // A mixed run of tabs and blanks separates once, and those at either end are dropped.
    if (auto f = parsedAs<FramesCmd>("\tframes \t 12\t")) {
        EXPECT_EQ(f->count, 12);
    }
    if (auto p = parsedAs<TapPointCmd>("tap\t540\t1700")) {
        EXPECT_FLOAT_EQ(p->y, 1700);
    }
    if (auto u = parsedAs<UntilCmd>("until\tpage\tline=7\tmax\t5")) {
        ASSERT_EQ(u->fields.size(), 1u);
        EXPECT_EQ(u->fields[0].second, "7");
        EXPECT_DOUBLE_EQ(u->maxSeconds, 5);
    }
    // Inside quotes a tab is part of the value.
    if (auto q = parsedAs<UntilCmd>("until page text=\"a\tb\"")) {
        ASSERT_EQ(q->fields.size(), 1u);
        EXPECT_EQ(q->fields[0].second, "\"a\tb\"");
    }
}

}  // namespace

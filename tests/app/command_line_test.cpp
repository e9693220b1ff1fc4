// The command line as a user meets it: every word the app, `check`, `routes`
// and `map` take, in both spellings, each command's help, the version, and
// one line for anything they do not take.
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "app/app_command.h"

namespace {

using apptest::lumitera;
using apptest::run;

// One command line that must be refused. The arguments go into a shell command as they stand, so
// spaces split them into words and a value with shell characters needs its own quotes.
struct Refusal {
    const char* args;
    // Matched anywhere in the output, so a row may leave out the program's name or stop before the
    // end of the message.
    const char* says;  // found in the one line on standard error
    // Written without the "; see " before it and the newline after it, which the test adds.
    const char* help;  // the help it points to
};

// Several rows sit just past a limit: 18446744073709551616 is 2^64, one more than an unsigned
// 64-bit integer holds, 9223372036854775808 is 2^63, one more than a signed one holds, and 16385
// is one above the largest window side. A new row needs no other change, as the test below runs
// the whole table.
const Refusal kRefusals[] = {
    {"--bogus", "lumitera: unknown option '--bogus'", "lumitera --help"},
    {"--bogus=1", "lumitera: unknown option '--bogus'", "lumitera --help"},
    {"stray", "lumitera: unexpected argument 'stray'", "lumitera --help"},
    // What only one front-end understands, given to the other.
    {"--headless --window 300x300", "--window is an option of the window, not of --headless",
     "lumitera --help"},
    {"--headless --font=x.ttf", "--font is an option of the window", "lumitera --help"},
    {"--headless --frames 5", "--frames is an option of the window", "lumitera --help"},
    {"--headless --screenshot x.png", "--screenshot is an option of the window", "lumitera --help"},
    {"--dt 0.1", "--dt is an option of --headless", "lumitera --help"},
    // Values, in either spelling.
    {"--headless --dt=0", "--dt needs a number of seconds from 0.0001 to 1, not '0'",
     "lumitera --help"},
    {"--headless --seed=-3", "--seed needs a whole number of 0 or more", "lumitera --help"},
    {"--headless --script", "--script needs a value", "lumitera --help"},
    {"--window 0x5", "--window needs a size such as 540x960", "lumitera --help"},
    {"--display=10x10", "--display needs WIDTHxHEIGHT@SCALE", "lumitera --help"},
    {"--ads banner=maybe", "--ads: unknown ads setting 'banner=maybe'", "lumitera --help"},
    {"--headless --review=never", "--review: unknown review setting 'never'", "lumitera --help"},
    // The commands take their own words only.
    {"check --bogus", "lumitera check: unknown option '--bogus'", "lumitera check --help"},
    {"check --day 1", "lumitera check: unknown option '--day'", "lumitera check --help"},
    {"check --headless", "lumitera check: unknown option '--headless'", "lumitera check --help"},
    {"--verbose check", "lumitera check: --verbose is not an option of `check`",
     "lumitera check --help"},
    {"check --data", "lumitera check: --data needs a value", "lumitera check --help"},
    {"routes --day=05", "lumitera routes: --day needs the number of a day of the story (1, 2, ...), not '05'",
     "lumitera routes --help"},
    {"routes --day x", "lumitera routes: --day needs the number of a day of the story (1, 2, ...), not 'x'",
     "lumitera routes --help"},
    {"check routes", "lumitera check: unexpected argument 'routes'", "lumitera check --help"},
    {"map", "lumitera map: nothing to write: give --svg FILE or --dot FILE", "lumitera map --help"},
    {"map --svg", "lumitera map: --svg needs a value", "lumitera map --help"},
    {"map --svg - --dot=-", "lumitera map: --svg and --dot cannot both write the standard output",
     "lumitera map --help"},
    {"map --day=0 --dot m.dot", "lumitera map: --day needs the number of a day of the story (1, 2, ...), not '0'",
     "lumitera map --help"},
    {"map --dot m.dot --headless", "lumitera map: unknown option '--headless'",
     "lumitera map --help"},
    // Numbers past what each option can hold are refused like any other bad value.
    {"--headless --seed 18446744073709551616", "lumitera: --seed needs a whole number of 0 or more",
     "lumitera --help"},
    {"--headless --seed 0x10", "lumitera: --seed needs a whole number of 0 or more", "lumitera --help"},
    {"--frames 0", "lumitera: --frames needs a whole number of 1 or more", "lumitera --help"},
    {"--frames 9223372036854775808", "lumitera: --frames needs a whole number of 1 or more",
     "lumitera --help"},
    {"--window 16385x960", "lumitera: --window needs a size such as 540x960 (sides 1 to 16384)",
     "lumitera --help"},
    {"routes --day 1000000", "lumitera routes: --day needs the number of a day of the story (1, 2, ...), "
     "not '1000000'", "lumitera routes --help"},
    {"renumber --day 99999999999 --from 3 --by 1", "lumitera renumber: --day needs the number of a day",
     "lumitera renumber --help"},
    {"renumber --day 1 --from 12345678 --by 1",
     "lumitera renumber: --from needs a line number (0 or more), not '12345678'", "lumitera renumber --help"},
    {"renumber --day 1 --from 3 --by 99999999", "lumitera renumber: --by needs the number of lines",
     "lumitera renumber --help"},
    {"renumber --day 1 --from 3 --by=-99999999", "lumitera renumber: --by needs the number of lines",
     "lumitera renumber --help"},
    {"renumber --day 1 --from 3 --by 0", "lumitera renumber: --by needs the number of lines inserted, or "
     "removed with a minus (not 0), not '0'", "lumitera renumber --help"},
};

// Runs each row in a fresh folder. The checks are EXPECTs, so a row that fails does not keep the
// later rows from running, and the trace names the row at fault.
TEST(CommandLine, RefusesWhatItDoesNotTakeWithOneLineThatPointsToTheHelp) {
    for (const Refusal& c : kRefusals) {
        SCOPED_TRACE(c.args);
        // Progress would go under DIR, were the run to start.
        const apptest::Run r = run("XDG_DATA_HOME=DIR " + lumitera(c.args));
        // A program that accepted the arguments and ran on would be killed by the time limit,
        // which gives a status other than 2.
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(r.out, "");
        // Newlines are counted, so a message without its final newline counts as no line and fails
        // too.
        EXPECT_EQ(r.errLines(), 1) << r.err;
        EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
        // The newline belongs to the tail, so the pointer to the help has to be the very last
        // thing printed.
        const std::string tail = std::string("; see ") + c.help + "\n";
        // The size is compared first because the subtraction is unsigned: with an output shorter
        // than the tail it would wrap round, and compare would throw instead of the check failing.
        EXPECT_TRUE(r.err.size() >= tail.size() &&
                    r.err.compare(r.err.size() - tail.size(), tail.size(), tail) == 0)
            << r.err;
        // The captured streams lie outside this folder, so anything found here was written by the
        // program. The check has to come before the folder is removed.
        EXPECT_TRUE(std::filesystem::is_empty(r.dir)) << "nothing is written";
        std::filesystem::remove_all(r.dir);
    }
}

// Help that was asked for is a success: it goes to standard output with status 0, unlike the
// refusals, which use standard error and status 2.
TEST(CommandLine, EachCommandHasItsHelp) {
    struct Case {
        const char* args;
        // Each text is searched for on its own, so their order does not matter. DIR is literal
        // here, since run() replaces it in the command and not in what is expected.
        std::vector<const char*> shows;
    };
    const Case cases[] = {
        {"--help",
         {"Usage: lumitera [OPTIONS]", "--headless", "--dt SECONDS", "--window WxH", "check",
          "routes", "--version"}},
        {"-h", {"Usage: lumitera [OPTIONS]"}},
        {"check --help", {"Usage: lumitera check [OPTIONS]", "--data DIR", "FILE:LINE: message"}},
        {"routes -h", {"Usage: lumitera routes [OPTIONS]", "--data DIR", "--day N"}},
        {"map --help",
         {"Usage: lumitera map [OPTIONS]", "--data DIR", "--day N", "--svg FILE", "--dot FILE"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args);
        const apptest::Run r = run(lumitera(c.args));
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.err, "");
        for (const char* text : c.shows) EXPECT_NE(r.out.find(text), std::string::npos) << text;
        std::filesystem::remove_all(r.dir);
    }
    // The help of `check` must not offer an option that `check` refuses, as the table above has it
    // do with --headless.
    EXPECT_EQ(run(lumitera("check --help")).out.find("--headless"), std::string::npos);
}

// The whole output is compared, so an extra word or line fails. The version macros are joined to
// the text beside them at compile time and must therefore be string literals.
TEST(CommandLine, EveryProgramTellsItsVersion) {
    const apptest::Run app = run(lumitera("--version"));
    EXPECT_EQ(app.status, 0);
    EXPECT_EQ(app.out, "lumitera " LUMITERA_VERSION "\n");
    // Started without the helper that adds the time limit, so nothing would stop this program if
    // it hung. The single quotes keep a path with spaces in one piece.
    const apptest::Run tool = run("'" LUMITERA_ASSETGEN_BINARY "' --version");
    EXPECT_EQ(tool.status, 0);
    EXPECT_EQ(tool.out, "lumitera-assetgen " LUMITERA_VERSION "\n");
    // The unknown argument comes after two options with values, and the message must name it and
    // not one of the words before it.
    const apptest::Run bad = run("'" LUMITERA_ASSETGEN_BINARY "' --cast c.json --out o --fast");
    EXPECT_EQ(bad.status, 2);
    EXPECT_EQ(bad.err,
              "lumitera-assetgen: unknown argument \"--fast\"; see lumitera-assetgen --help\n");
}

// Mixes both spellings in one run: --screen and --trace take their value after a space, the other
// options with a value after an equals sign. What the trace holds then shows that the values
// arrived.
TEST(CommandLine, OptionsTakeTheirValueAfterASpaceOrAnEqualsSign) {
    // The doubled backslashes leave \n for the shell's printf, which writes three script lines.
    // The script exists before the program starts because of the &&, and both commands see the
    // same folder in place of DIR.
    const apptest::Run headless =
        run("printf 'wait 0.1\\necho waited\\nquit\\n' >DIR/play.txt && " +
            lumitera("--headless --layouts=" LUMITERA_TEST_FIXTURES "/layouts --screen Demo "
                     "--store=DIR/p.dat --script=DIR/play.txt --trace DIR/trace.jsonl --seed=3 "
                     "--dt=0.05"));
    EXPECT_EQ(headless.status, 0) << headless.err;
    std::ifstream trace(headless.dir / "trace.jsonl");
    std::vector<nlohmann::json> lines;
    // The trace holds one JSON value a line; parse throws on a malformed line, which fails the
    // test.
    for (std::string l; std::getline(trace, l);) lines.push_back(nlohmann::json::parse(l));
    // An ASSERT, because front() and back() on an empty vector are undefined.
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.front()["name"], "Demo") << "--screen";
    // The echo must be the last event, so `quit` may add none after it.
    EXPECT_EQ(lines.back()["ev"], "echo");
    EXPECT_EQ(lines.back()["frame"], 2) << "0.1 s at --dt=0.05 is two frames";

    const apptest::Run routes = run(lumitera("routes --data=" LUMITERA_DATA_DIR " --day=2"));
    EXPECT_EQ(routes.status, 0) << routes.err;
    // The bracket closes the number, so that "Day 2 (" cannot be found in the heading of a day
    // such as 20.
    EXPECT_NE(routes.out.find("Day 2 ("), std::string::npos) << routes.out;
    EXPECT_EQ(routes.out.find("Day 1 ("), std::string::npos) << routes.out;
    // run() deletes only the captured streams; the scratch folder is left to the caller, here
    // because the trace is read from it after the run.
    std::filesystem::remove_all(headless.dir);
    std::filesystem::remove_all(routes.dir);
}

}  // namespace

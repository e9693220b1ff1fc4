// Files and folders named at start that cannot be used: each is refused at
// once, by both front-ends where both take it, with one line that names it
// and says why, exit status 2, and nothing written (no trace, no progress, no
// reminder). The window is started with no display, as a user may: an input
// that were looked at only after the window opened would meet the missing
// display first.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "app/app_command.h"

namespace {

namespace fs = std::filesystem;

// Inputs that exist but are of the wrong kind, outside the run's folder.
const fs::path& wrongKinds() {
    static const fs::path dir = [] {
        fs::path d = testsupport::scratchDir("inputs");
        std::ofstream(d / "not-a-font.ttf") << "this is text, not a font\n";
        std::ofstream(d / "a-file") << "x\n";
        fs::create_directories(d / "a-folder.ttf");
        return d;
    }();
    return dir;
}

struct BadInput {
    const char* front;  // "--headless", or "" for the window
    std::string args;
    std::string says;  // the whole line, after "lumitera: "
};

TEST(StartupInputs, EachBadOneIsRefusedWithOneLineAndNothingWritten) {
    const std::string w = wrongKinds().string();
    const BadInput cases[] = {
        {"", "--font " + w + "/none.ttf", "--font " + w + "/none.ttf: no such file"},
        {"", "--font " + w + "/a-folder.ttf",
         "--font " + w + "/a-folder.ttf: a folder, not a file"},
        {"", "--font=" + w + "/not-a-font.ttf", "--font " + w + "/not-a-font.ttf: not a font ("},
        {"", "--assets " + w + "/none", "--assets " + w + "/none: no such folder"},
        {"--headless", "--assets " + w + "/none", "--assets " + w + "/none: no such folder"},
        {"", "--data " + w + "/none", "--data " + w + "/none: no such folder"},
        {"--headless", "--data " + w + "/none", "--data " + w + "/none: no such folder"},
        {"--headless", "--data " + w + "/a-file", "--data " + w + "/a-file: not a folder"},
        {"", "--layouts " + w + "/none", "--layouts " + w + "/none: no such folder"},
        {"--headless", "--script " + w + "/none.txt", "--script " + w + "/none.txt: no such file"},
        {"", "--script " + w + "/a-folder.ttf",
         "--script " + w + "/a-folder.ttf: a folder, not a file"},
        {"", "--ads interstitial=sometimes", "--ads: unknown ads setting 'interstitial=sometimes'"},
        {"", "--ads latency=-1", "--ads: latency needs a number of seconds from 0 to 86400, not '-1'"},
        {"", "--review fail-request,frames=x",
         "--review: expected frames=N (a whole number from 0 to 100000) after the outcome, not "
         "'frames=x'"},
    };
    for (const BadInput& c : cases) {
        SCOPED_TRACE(std::string(c.front) + " " + c.args);
        const apptest::Run r =
            apptest::run("env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER " +
                         apptest::lumitera(std::string(c.front) + " " + c.args +
                                           " --store DIR/p.dat --trace DIR/trace.jsonl"));
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(r.errLines(), 1) << r.err;
        EXPECT_EQ(r.err.rfind("lumitera: " + c.says, 0), 0u) << r.err;
        EXPECT_TRUE(fs::is_empty(r.dir)) << "nothing is written";
        fs::remove_all(r.dir);
    }
}

TEST(StartupInputs, TheWritersCommandsNameAMissingDataFolderOnce) {
    for (const char* command : {"check", "routes"}) {
        SCOPED_TRACE(command);
        const apptest::Run r =
            apptest::run(apptest::lumitera(std::string(command) + " --data DIR/none"));
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(r.err, "lumitera " + std::string(command) + ": --data " +
                             (r.dir / "none").string() + ": no such folder\n");
        EXPECT_EQ(r.out, "");
        fs::remove_all(r.dir);
    }
}

}  // namespace

// The reader's progress file as the app meets it: started on a path that is
// no file, on a file it may not read, in a folder it may not write, through a
// symbolic link, with a day it has no story for, and beside a second instance.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "engine/progress_store.h"
#include "support/app_run.h"

namespace {

namespace fs = std::filesystem;
using testsupport::AppRun;

// A file that is missing or cannot be opened gives an empty string, not an error. The wait loop in
// the two-instance test relies on this while the trace may not exist yet.
std::string readBytes(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Directory iteration has no fixed order, so the names are sorted to let two listings be compared
// with ==.
std::vector<std::string> namesIn(const fs::path& dir) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// Writes through the real store class, so the file has the form the app reads. A failed ASSERT
// returns from this helper only; the calling test runs on.
void writeStore(const fs::path& file, const std::map<std::string, std::int32_t>& values) {
    engine::FileProgressStore store(file);
    for (const auto& [k, v] : values) store.setInt(k, v);
    store.save();
    ASSERT_TRUE(store.lastSaveOk()) << store.lastSaveError();
    // The app runs as another user when the tests run as root (see runGame).
    if (::geteuid() == 0) {
        // The folder is opened as well as its files, because the other user must be able to create
        // files beside the store. A test that takes permissions away has to do so after this call,
        // or they would be given back here.
        fs::permissions(file.parent_path(), fs::perms::all);
        for (const auto& e : fs::directory_iterator(file.parent_path()))
            fs::permissions(e.path(), fs::perms::all);
    }
}

// Counts newlines, so a last line without one is not counted.
int linesOf(const std::string& text) {
    return static_cast<int>(std::count(text.begin(), text.end(), '\n'));
}

// The game itself (the committed story, its first screen) on `store`, with
// `script`; as an ordinary user when the tests run as root, since root reads
// and writes past every permission.
AppRun runGame(const fs::path& dir, const fs::path& store, const std::string& script,
               const std::string& extra = "") {
    // The temporary stream is closed at the end of this statement, so the script is complete on
    // disk before the app starts.
    std::ofstream(dir / "script.txt") << script;
    std::string cmd;
    if (::geteuid() == 0) {
        fs::permissions(dir, fs::perms::all);
        fs::permissions(dir / "script.txt", fs::perms::all);
        // Dropping the supplementary groups too keeps a group of root's from granting access that
        // the permission bits of the test mean to deny.
        cmd = "setpriv --reuid=65534 --regid=65534 --clear-groups ";
    }
    cmd += std::string(LUMITERA_BINARY) + " --headless --store '" + store.string() +
           "' --script " + (dir / "script.txt").string() + " --trace " +
           (dir / "trace.jsonl").string() + " " + extra;
    return testsupport::runApp(cmd, dir);
}

// ---------------------------------------------------------------------------

TEST(ProgressFileApp, APathThatIsNoRegularFileIsRefusedAndLeftInPlace) {
    struct Case {
        const char* name;
        void (*make)(const fs::path&);
        const char* says;
    };
    // The lambdas capture nothing, so they convert to the plain function pointers of Case. An
    // ASSERT inside one ends that lambda, not the test.
    const Case cases[] = {
        {"folder",
         [](const fs::path& p) {
             // The folder gets contents of its own, so that the check below can tell a folder left
             // alone from one emptied or made anew.
             fs::create_directories(p / "inside");
             std::ofstream(p / "notes.txt") << "the reader's own";
         },
         "is a folder"},
        {"fifo", [](const fs::path& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); }, "is a FIFO"},
        {"socket",
         [](const fs::path& p) {
             const int s = ::socket(AF_UNIX, SOCK_STREAM, 0);
             sockaddr_un addr{};
             addr.sun_family = AF_UNIX;
             // A longer path would be cut to the size of sun_path and the socket bound elsewhere,
             // which is a reason to keep the store's name to one letter.
             std::snprintf(addr.sun_path, sizeof addr.sun_path, "%s", p.c_str());
             // Binding creates the socket's entry in the folder. Closing the descriptor does not
             // remove it, so the app still meets a socket there.
             ASSERT_EQ(::bind(s, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
             ::close(s);
         },
         "is a socket"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path dir = testsupport::scratchDir("store-kind");
        const fs::path store = dir / "p";
        c.make(store);
        // Taken before runGame writes its script, so it lists the store's entry and whatever the
        // scratch folder held already.
        const auto before = namesIn(dir);
        // Asks for the type of the entry itself without opening it; opening a FIFO for reading
        // could wait for a writer.
        const auto kind = fs::symlink_status(store).type();

        AppRun r = runGame(dir, store, "frames 5\nquit\n");
        EXPECT_EQ(r.status, 2) << r.err;
        EXPECT_EQ(linesOf(r.err), 1) << r.err;
        // For the FIFO the line must hold the full store path followed by ": is a FIFO", so both
        // the path and the reason are checked in one piece.
        EXPECT_NE(r.err.find(store.string() + ": " + c.says), std::string::npos) << r.err;
        EXPECT_EQ(fs::symlink_status(store).type(), kind);
        if (c.name == std::string("folder")) {
            EXPECT_EQ(namesIn(store), (std::vector<std::string>{"inside", "notes.txt"}));
        }
        std::vector<std::string> after = namesIn(dir);
        // Only the files that belong to the run itself are dropped from the listing. A lock file
        // or a renamed copy next to the store would remain and fail the comparison.
        std::erase_if(after, [](const std::string& n) {
            return n == "err.txt" || n == "trace.jsonl" || n == "script.txt";
        });
        EXPECT_EQ(after, before) << "nothing renamed, nothing written beside it";
        fs::remove_all(dir);
    }
}

TEST(ProgressFileApp, AFileThatCannotBeReadIsRefusedUntouched) {
    const fs::path dir = testsupport::scratchDir("store-unreadable");
    const fs::path store = dir / "progress.dat";
    writeStore(store, {{"DAYS", 3}, {"NowDAYS", 2}, {"PushF", 1}});
    // Read while the file is still readable; after the next line an ordinary user gets nothing
    // from it.
    const std::string bytes = readBytes(store);
    fs::permissions(store, fs::perms::none);

    AppRun r = runGame(dir, store, "frames 5\nquit\n");
    EXPECT_EQ(r.status, 2) << r.err;
    EXPECT_EQ(linesOf(r.err), 1) << r.err;
    EXPECT_NE(r.err.find(store.string() + ": cannot be read: Permission denied"), std::string::npos)
        << r.err;
    // Refusal has to come before the first save, since a save could replace the reader's progress
    // with an empty one.
    EXPECT_TRUE(r.events("save").empty());
    // Read permission must come back before the comparison, or readBytes would return an empty
    // string for an ordinary user.
    fs::permissions(store, fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(readBytes(store), bytes);
    // Being unreadable is not being damaged: no file may appear with the mark of a store set aside
    // as damaged.
    for (const std::string& n : namesIn(dir)) EXPECT_EQ(n.find(".damaged-"), std::string::npos) << n;
    fs::remove_all(dir);
}

TEST(ProgressFileApp, AFolderWhereSavesFailIsToldOnceTracedAndPlayGoesOn) {
    const fs::path dir = testsupport::scratchDir("store-readonly");
    const fs::path folder = dir / "ro";
    fs::create_directories(folder);
    writeStore(folder / "progress.dat", {{"NowDAYS", 2}, {"DAYS", 2}});
    // Without the write bit no entry can be created, renamed or removed in the folder, while the
    // store inside can still be found and read. This follows writeStore, which needs to write
    // there and, under root, opens the folder to everyone.
    fs::permissions(folder, fs::perms::owner_read | fs::perms::owner_exec |
                                fs::perms::group_read | fs::perms::group_exec |
                                fs::perms::others_read | fs::perms::others_exec);
    // Day 2 from a fresh install saves twice on its first page: the reminder
    // flag and the review flag.
    AppRun r = runGame(dir, folder / "progress.dat", "frames 30\nquit\n");
    ASSERT_EQ(r.status, 0) << r.err;
    const auto saves = r.events("save");
    ASSERT_FALSE(saves.empty());
    for (const auto& s : saves) {
        EXPECT_EQ(s["ok"], false) << s.dump();
        EXPECT_NE(s["error"].get<std::string>().find("Permission denied"), std::string::npos)
            << s.dump();
    }
    EXPECT_EQ(linesOf(r.err), 1) << "one line per reason, not per save:\n" << r.err;
    // The reader sees it on screen, over every screen, until a save succeeds.
    const auto shown = r.events("active");
    // One matching event is enough here; the test does not fix when the notice appears.
    EXPECT_TRUE(std::any_of(shown.begin(), shown.end(), [](const auto& e) {
        return e["name"] == "SaveNotice" && e["on"] == true;
    }));
    EXPECT_NE(r.err.find("progress not saved"), std::string::npos) << r.err;
    // Kept in memory: the first page was built and the flag is not set again.
    ASSERT_FALSE(r.events("page").empty());
    // Two failed saves against the single error line above show that the message is given per
    // reason. A third would mean that a flag was set again because its value had been lost from
    // memory.
    EXPECT_EQ(r.events("save").size(), 2u);
    // The lock file dates from writeStore, as the run could create nothing here. A leftover
    // temporary file would show up as a third name.
    EXPECT_EQ(namesIn(folder), (std::vector<std::string>{"progress.dat", "progress.dat.lock"}));
    // The fallback of 1 differs from the saved 2, so a lost or emptied store cannot pass.
    EXPECT_EQ(engine::FileProgressStore(folder / "progress.dat").getInt("DAYS", 1), 2);
    fs::remove_all(dir);
}

// A file that fails its checks: the reader is told on screen that the game
// begins afresh, for a while, and the damaged file is kept aside.
TEST(ProgressFileApp, ADamagedFileIsToldOnScreenForAWhile) {
    const fs::path dir = testsupport::scratchDir("store-damaged");
    const fs::path store = dir / "progress.dat";
    writeStore(store, {{"DAYS", 3}, {"NowDAYS", 2}, {"PushF", 1}});
    std::string bytes = readBytes(store);
    bytes[bytes.size() / 2] = static_cast<char>(bytes[bytes.size() / 2] ^ 0x40);
    std::ofstream(store, std::ios::binary | std::ios::trunc) << bytes;

    AppRun r = runGame(dir, store, "frames 5\nwait 10\nquit\n");
    ASSERT_EQ(r.status, 0) << r.err;
    std::vector<bool> notice;
    for (const auto& e : r.events("active"))
        if (e["name"] == "DamagedNotice") notice.push_back(e["on"].get<bool>());
    EXPECT_EQ(notice, (std::vector<bool>{true, false})) << "shown at the start, gone after a while";
    const auto pages = r.events("page");
    ASSERT_FALSE(pages.empty());
    EXPECT_EQ(pages[0]["day"], 1);
    bool kept = false;
    for (const std::string& n : namesIn(dir)) kept = kept || n.find(".damaged-") != std::string::npos;
    EXPECT_TRUE(kept);
    fs::remove_all(dir);
}

// Pages turned in quick succession and the app quit at once: every line
// shown is saved as read, though its save was still to come.
TEST(ProgressFileApp, LinesReadJustBeforeQuittingAreKept) {
    const fs::path dir = testsupport::scratchDir("store-read-quit");
    const fs::path store = dir / "progress.dat";
    writeStore(store, {{"PushF", 1}});
    AppRun r = runGame(dir, store, "wait 0.25\ntap NextPage\ntap NextPage\nframes 1\nwait 0.25\ntap NextPage\ntap NextPage\nframes 2\nquit\n");
    ASSERT_EQ(r.status, 0) << r.err;
    ASSERT_EQ(r.events("page").size(), 3u);
    // Started again from the day's first line (the place kept is offered),
    // skip runs over the three lines shown and stops at the next.
    AppRun again = runGame(dir, store,
                           "frames 2\ntap FromStartButton\nframes 2\nkey ctrl-down\nuntil skip on=false max 5\nquit\n");
    ASSERT_EQ(again.status, 0) << again.err;
    const auto stops = again.events("skip");
    ASSERT_FALSE(stops.empty());
    EXPECT_EQ(stops.back()["reason"], "unread");
    EXPECT_EQ(again.events("page").back()["line"], 3);
    fs::remove_all(dir);
}

TEST(ProgressFileApp, ASymlinkedStoreIsSavedWhereItPointsAndStaysALink) {
    const fs::path dir = testsupport::scratchDir("store-link");
    const fs::path real = dir / "elsewhere" / "progress.dat";
    fs::create_directories(real.parent_path());
    writeStore(real, {{"DAYS", 2}});
    const fs::path link = dir / "link.dat";
    // A relative target is resolved from the link's own folder, not from the working directory, so
    // it leads to elsewhere/progress.dat under the scratch folder.
    fs::create_symlink(fs::path("elsewhere") / "progress.dat", link);

    AppRun r = runGame(dir, link, "frames 5\nquit\n");
    ASSERT_EQ(r.status, 0) << r.err;
    ASSERT_FALSE(r.events("save").empty());
    // A save that renamed a new file over the given path would turn the link into a regular file
    // and leave the target old.
    EXPECT_TRUE(fs::is_symlink(link));
    engine::FileProgressStore reread(real);
    // PushF was not in the store written above, so a 1 read from the target can only come from the
    // app's save.
    EXPECT_EQ(reread.getInt("PushF", 0), 1) << "the first page's save reached the target";
    EXPECT_EQ(reread.getInt("DAYS", 1), 2);
    fs::remove_all(dir);
}

TEST(ProgressFileApp, ASavedDayOutsideTheStoryStartsDayOne) {
    // The values 0 and 5 lie just outside days 1 to 4, -1 is negative, and 2147483647 is the
    // largest 32-bit value, where adding one would overflow.
    for (const std::int32_t day : {0, 5, -1, 2147483647}) {
        SCOPED_TRACE(day);
        const fs::path dir = testsupport::scratchDir("store-day");
        const fs::path store = dir / "progress.dat";
        writeStore(store, {{"NowDAYS", day}, {"DAYS", 1}, {"PushF", 1}});
        AppRun r = runGame(dir, store, "frames 2\nquit\n");
        ASSERT_EQ(r.status, 0) << r.err;
        const auto pages = r.events("page");
        ASSERT_FALSE(pages.empty());
        EXPECT_EQ(pages[0]["day"], 1);
        EXPECT_FALSE(pages[0]["text"].get<std::string>().empty());
        bool logged = false;
        // For day 5 some log message must contain "NowDAYS" in quotes followed by is 5, so the
        // rejected value itself is reported and not just the fallback.
        for (const auto& l : r.events("log"))
            logged = logged || l["msg"].get<std::string>().find("\"NowDAYS\" is " +
                                                               std::to_string(day)) !=
                                   std::string::npos;
        EXPECT_TRUE(logged);
        fs::remove_all(dir);
    }
}

// A reader on the result screen in one instance; a second instance starts,
// builds its first page and saves the reminder flag; the first then picks a
// day. The flag stays saved (the reminder is not scheduled a second time).
TEST(ProgressFileApp, ASecondInstancesSavesAreNotTakenBack) {
    const fs::path dir = testsupport::scratchDir("store-two");
    const fs::path store = dir / "progress.dat";
    const fs::path traceA = dir / "a.jsonl";
    const std::string cmdA = std::string(LUMITERA_BINARY) + " --headless --screen Result --store " +
                             store.string() + " --trace " + traceA.string() + " 2>" +
                             (dir / "a.err").string();
    // The pipe is A's standard input, which lets the test feed it commands in two parts with B's
    // whole run in between. Its output goes to files, since a popen pipe runs one way.
    FILE* a = ::popen(cmdA.c_str(), "w");
    ASSERT_NE(a, nullptr);
    std::fputs("frames 2\n", a);
    // Without the flush the command would stay in this process's buffer and A would not act on it
    // while the loop below waits.
    std::fflush(a);
    // Until A has read the store and shown its first screen.
    for (int i = 0; i < 500 && readBytes(traceA).find("\"screen\"") == std::string::npos; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    // The loop also ends after 500 waits of 10 ms, about 5 seconds, so this tells a ready instance
    // from a timeout.
    ASSERT_NE(readBytes(traceA).find("\"screen\""), std::string::npos);

    AppRun b = runGame(dir, store, "frames 2\nquit\n");
    ASSERT_EQ(b.status, 0) << b.err;
    // Confirms that B's flag is on disk before A saves; otherwise the checks at the end would
    // prove nothing.
    ASSERT_EQ(engine::FileProgressStore(store).getInt("PushF", 0), 1);

    // Picking the day makes A save NowDAYS. A read the store before B's flag existed, so writing
    // back its old values whole would drop PushF.
    std::fputs("tap Day1\nframes 5\nquit\n", a);
    // Closes the pipe and waits for A to exit, so its store and trace are final when they are read
    // below.
    ASSERT_EQ(::pclose(a), 0) << readBytes(dir / "a.err");
    engine::FileProgressStore after(store);
    EXPECT_EQ(after.getInt("PushF", 0), 1) << "the other instance's flag was taken back";
    EXPECT_EQ(after.getInt("NowDAYS", 0), 1);
    EXPECT_EQ(readBytes(traceA).find("\"key\":\"PushF\""), std::string::npos)
        << "the reminder was scheduled again";
    fs::remove_all(dir);
}

}  // namespace

namespace {

// The last quoted path of a traced system call line, and what it returned.
std::string quotedPath(const std::string& line) {
    const auto a = line.find('"');
    const auto b = a == std::string::npos ? a : line.find('"', a + 1);
    return b == std::string::npos ? std::string() : line.substr(a + 1, b - a - 1);
}
long returned(const std::string& line) {
    const auto eq = line.rfind("= ");
    return eq == std::string::npos ? -1 : std::strtol(line.c_str() + eq + 2, nullptr, 10);
}

}  // namespace

// The first save of a new user, as the kernel sees it: the app makes
// ~/.local/share/lumitera/ (three folders) and syncs each one into its parent
// before it writes anything inside it, so that the saved file survives a
// power cut right after the save.
TEST(ProgressFileApp, TheFirstSaveSyncsEveryFolderItMadeIntoItsParent) {
    if (std::system("command -v strace >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "no strace (tools/install-deps.sh installs it)";
    const fs::path dir = testsupport::scratchDir("store-first");
    const fs::path home = dir / "home";
    fs::create_directories(home);
    std::ofstream(dir / "script.txt") << "frames 2\nquit\n";
    // Under a sanitizer build the leak check at exit cannot stop the
    // process's threads while strace holds them; it is not what is watched.
    AppRun r = testsupport::runApp(
        "env -u XDG_DATA_HOME HOME=" + home.string() + " ASAN_OPTIONS=detect_leaks=0 strace -o " + (dir / "calls.txt").string() +
            " -e trace=mkdir,mkdirat,open,openat,fsync,fdatasync " + LUMITERA_BINARY +
            " --headless --script " + (dir / "script.txt").string() + " --trace " +
            (dir / "trace.jsonl").string(),
        dir);
    ASSERT_EQ(r.status, 0) << r.err;
    const fs::path data = home / ".local/share/lumitera";
    ASSERT_TRUE(fs::exists(data / "progress.dat"));
    EXPECT_EQ(engine::FileProgressStore(data / "progress.dat").getInt("PushF", 0), 1);

    std::ifstream calls(dir / "calls.txt");
    std::map<long, std::string> folderFds;
    std::vector<std::string> made, unsynced;
    bool wroteInside = false;
    for (std::string line; std::getline(calls, line);) {
        const std::string path = quotedPath(line);
        const long result = returned(line);
        if (line.rfind("mkdir", 0) == 0 && result == 0) {
            made.push_back(path);
            unsynced.push_back(path);
        } else if (line.rfind("open", 0) == 0 && result >= 0 && line.find("O_DIRECTORY") != std::string::npos) {
            folderFds[result] = path;
        } else if (line.rfind("fsync(", 0) == 0 && result == 0) {
            const long fd = std::strtol(line.c_str() + 6, nullptr, 10);
            if (auto it = folderFds.find(fd); it != folderFds.end())
                std::erase_if(unsynced, [&](const std::string& f) { return fs::path(f).parent_path() == it->second; });
        } else if (line.rfind("open", 0) == 0 && line.find("O_CREAT") != std::string::npos &&
                   path.rfind(data.string(), 0) == 0 && !wroteInside) {
            wroteInside = true;
            for (const auto& f : unsynced) ADD_FAILURE() << f << " was not synced into its parent before the first file in it";
        }
    }
    const std::vector<std::string> expected = {(home / ".local").string(), (home / ".local/share").string(),
                                               data.string()};
    EXPECT_EQ(made, expected);
    EXPECT_TRUE(wroteInside);
    for (const auto& f : unsynced) ADD_FAILURE() << f << " was never synced into its parent";
    for (const auto& f : made) EXPECT_EQ(fs::status(f).permissions() & fs::perms::all, fs::perms::owner_all) << f;
    fs::remove_all(dir);
}

namespace {

// The stored values as they lie in the file, with no range applied.
std::map<std::string, std::int32_t> rawValues(const fs::path& file, const std::vector<std::string>& keys) {
    engine::FileProgressStore raw(file);
    std::map<std::string, std::int32_t> out;
    for (const auto& k : keys) {
        const std::int32_t v = raw.getInt(k, INT32_MIN);
        if (v != INT32_MIN) out[k] = v;
    }
    return out;
}

int logLinesNaming(const AppRun& r, const std::string& text) {
    int n = 0;
    for (const auto& l : r.events("log")) n += l["msg"].get<std::string>().find(text) != std::string::npos;
    return n;
}

}  // namespace

// A stored value the app cannot use, under any key: read as its default, said
// once, and saved sound by the next save.
TEST(ProgressFileApp, AValueOutOfRangeUnderAnyKeyIsReadAsItsDefaultLoggedOnceAndSavedSound) {
    const struct {
        const char* key;
        std::int32_t value;
    } cases[] = {
        {"NowDAYS", 9},         {"DAYS", 0},           {"PushF", 2},          {"ReviewInt", -1},
        {"EndingsDay1", -1},    {"EndingsDay2", INT32_MIN}, {"EndingsDay3", -5}, {"EndingsDay4", -1},
        {"SetTextSpeed", 99},   {"SetAutoPause", -100}, {"SetMusicVolume", 1000},
        {"SetEffectsVolume", -1}, {"SetLargeText", 2},  {"SetSkipUnread", 7},  {"Read2.3", -1},
        {"Seen1.0123456789abcdef", 3}, {"Reached.M12", 2},
    };
    const fs::path dir = testsupport::scratchDir("store-range");
    const fs::path store = dir / "progress.dat";
    std::map<std::string, std::int32_t> bad = {{"PushF", 1}};
    std::vector<std::string> keys;
    for (const auto& c : cases) {
        bad[c.key] = c.value;
        keys.push_back(c.key);
    }
    writeStore(store, bad);
    AppRun r = runGame(dir, store, "frames 2\nquit\n");
    ASSERT_EQ(r.status, 0) << r.err;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(logLinesNaming(r, std::string("\"") + c.key + "\" is " + std::to_string(c.value)), 1);
    }
    // The page shows day 1 and the settings at their defaults.
    ASSERT_FALSE(r.events("page").empty());
    EXPECT_EQ(r.events("page")[0]["day"], 1);
    const auto after = rawValues(store, keys);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        const auto it = after.find(c.key);
        ASSERT_NE(it, after.end());
        EXPECT_NE(it->second, c.value) << "kept as it was";
    }
    EXPECT_EQ(after.at("EndingsDay1"), 0);
    EXPECT_EQ(after.at("SetMusicVolume"), 100);
    EXPECT_EQ(after.at("NowDAYS"), 1);
    fs::remove_all(dir);
}

// EndingsDay1 = -1 (an earlier release's endings of day 1 as bits) holds bit
// 31, which no ending has: it merged as a union, so it stayed -1 through every
// save, and read as bits it says every ending reached. It reads as none, the
// first ending reached is new, and the next save writes it sound.
TEST(ProgressFileApp, AnUnusableSetOfEndingsHealsAndTheNextEndingIsNew) {
    const fs::path dir = testsupport::scratchDir("store-heal");
    const fs::path store = dir / "progress.dat";
    writeStore(store, {{"EndingsDay1", -1}, {"PushF", 1}});
    AppRun r = runGame(dir, store, testsupport::playToTheFirstResultScreen() + "quit\n");
    ASSERT_EQ(r.status, 0) << r.err;
    const auto results = r.events("result");
    ASSERT_FALSE(results.empty()) << "no result screen";
    ASSERT_TRUE(results[0]["ending"].is_object()) << results[0].dump();
    EXPECT_EQ(results[0]["ending"]["first"], true) << results[0].dump();
    EXPECT_EQ(results[0]["ending"]["reached"], 1) << results[0].dump();
    EXPECT_EQ(rawValues(store, {"EndingsDay1"}).at("EndingsDay1"), 0) << "kept unusable";
    // The next start finds nothing unusable.
    AppRun again = runGame(dir, store, "frames 2\nquit\n");
    EXPECT_EQ(logLinesNaming(again, "EndingsDay1"), 0) << "still unsound";
    fs::remove_all(dir);
}

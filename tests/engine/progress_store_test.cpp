/*
 * Exercises the progress store on real files in a folder of its own per test. Values go in through
 * setInt and save, and most tests then open a second store on the same path to see what reached
 * the disk. Damaged, leftover and symlinked files are written beside it by hand before a store is
 * opened on them. Tests of side-by-side use, write failure and sudden death run the store in
 * forked children, which report through exit codes because a failed check in a child would not
 * reach the parent. The last part sets environment variables to test the default path.
 */
#include "engine/progress_store.h"
#include "engine/store_files.h"

#include <gtest/gtest.h>
#include <pwd.h>
#include <signal.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <random>
#include <regex>
#include <string>
#include <string_view>
#include <system_error>
#include <thread>
#include <vector>

namespace engine {

// Opens stores under another key, as a build configured differently would.
class FileProgressStoreTestPeer {
public:
    static std::unique_ptr<FileProgressStore> open(std::filesystem::path path,
                                                   std::string_view key) {
        // Passes the key and the system's file operations explicitly, where the other tests here
        // give a path alone.
        return std::unique_ptr<FileProgressStore>(new FileProgressStore(std::move(path), key, StoreFiles::system()));
    }
};

namespace {

namespace fs = std::filesystem;

// A file that cannot be opened reads as an empty string, the same as an empty file, so callers
// check for existence or content where the difference matters.
std::string readBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The stream is closed on return, so a store opened next sees all the bytes.
void writeBytes(const fs::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::vector<std::string> namesIn(const fs::path& dir) {
    std::vector<std::string> names;
    std::error_code ec;
    // Uses the error_code forms, so a folder that is missing gives an empty list instead of an
    // exception.
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        names.push_back(it->path().filename().string());
    }
    // Folder order is unspecified; sorting lets the tests compare against a fixed list.
    std::sort(names.begin(), names.end());
    return names;
}

bool anyNameContains(const fs::path& dir, std::string_view part) {
    for (const std::string& name : namesIn(dir)) {
        if (name.find(part) != std::string::npos) return true;
    }
    return false;
}

std::string randomBytes(std::size_t size, unsigned seed) {
    // The seed is fixed, so the same bytes come up in every run and a failure can be repeated.
    std::mt19937 rng(seed);
    std::string bytes(size, '\0');
    for (char& c : bytes) c = static_cast<char>(rng() & 0xFF);
    return bytes;
}

// Each test gets its own folder, removed afterwards.
class FileProgressStoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string name = std::string(info->test_suite_name()) + "-" + info->name();
        // Parameterized tests have slashes in both names, as in
        // "Cases/FileProgressStoreDamageTest", and would otherwise spread over nested folders.
        for (char& c : name) {
            if (c == '/') c = '_';
        }
        dir_ = fs::temp_directory_path() /
               ("lumitera-store-" + std::to_string(::getpid()) + "-" + name);
        // A process id can come round again, so a folder left by a run that was cut short may
        // already have this name.
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        file_ = dir_ / "progress.dat";
    }

    void TearDown() override {
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }

    // A file holding NowDAYS = 3 and DAYS = 4.
    std::string validFile() {
        // Saves in a folder of its own and removes it, so that neither file_ nor a lock file
        // appears in dir_ and the tests that list names see only what they made.
        const fs::path scratch = dir_ / "scratch";
        fs::create_directories(scratch);
        FileProgressStore store(scratch / "progress.dat");
        store.setInt("NowDAYS", 3);
        store.setInt("DAYS", 4);
        store.save();
        // Not an ASSERT, since those return without a value and this function has to return the
        // bytes.
        EXPECT_TRUE(store.lastSaveOk());
        std::string bytes = readBytes(store.path());
        fs::remove_all(scratch);
        return bytes;
    }

    fs::path dir_;
    fs::path file_;
};

// ---------------------------------------------------------------------------
// Values
// ---------------------------------------------------------------------------

TEST_F(FileProgressStoreTest, SavedValuesSurviveARestart) {
    // The length is given because the text holds a zero byte; without it the string would end
    // there and equal the key "nul" set below. Both are stored, so cutting keys at a zero byte
    // would make them collide.
    const std::string nulKey("nul\0inside", 10);
    const std::string longKey(10000, 'k');
    {
        FileProgressStore store(file_);
        store.setInt("NowDAYS", 1);
        store.setInt("NowDAYS", 3);  // the last write wins
        store.setInt("DAYS", 2);
        store.setInt("min", INT32_MIN);
        store.setInt("max", INT32_MAX);
        store.setInt("minus-one", -1);
        store.setInt("zero", 0);
        store.setInt("", 11);
        store.setInt("日本語のキー", 12);
        store.setInt("nul", 13);
        store.setInt(nulKey, 14);
        store.setInt(longKey, 15);
        store.save();
        EXPECT_TRUE(store.lastSaveOk());
    }
    FileProgressStore reopened(file_);
    EXPECT_TRUE(reopened.damagedCopy().empty());
    EXPECT_EQ(reopened.getInt("NowDAYS", 1), 3);
    EXPECT_EQ(reopened.getInt("DAYS", 1), 2);
    EXPECT_EQ(reopened.getInt("min", 0), INT32_MIN);
    EXPECT_EQ(reopened.getInt("max", 0), INT32_MAX);
    EXPECT_EQ(reopened.getInt("minus-one", 0), -1);
    // The default differs from the stored 0, so a store that took zero for "not set" would give 5
    // here.
    EXPECT_EQ(reopened.getInt("zero", 5), 0);
    EXPECT_EQ(reopened.getInt("", 0), 11);
    EXPECT_EQ(reopened.getInt("日本語のキー", 0), 12);
    EXPECT_EQ(reopened.getInt("nul", 0), 13);
    EXPECT_EQ(reopened.getInt(nulKey, 0), 14);
    EXPECT_EQ(reopened.getInt(longKey, 0), 15);
    EXPECT_EQ(reopened.getInt("PushF", 0), 0);
    EXPECT_EQ(reopened.getInt("PushF", -7), -7);
    // This is the text "longKey", which was never set, and not the variable holding ten thousand
    // letters.
    EXPECT_EQ(reopened.getInt("longKey", 0), 0);
}

TEST_F(FileProgressStoreTest, ManyKeysRoundTrip) {
    constexpr int kKeys = 3000;
    // Runs from -5,000,000 for key 0 to 18,749,081 for key 2999, so both signs occur. It never
    // gives 1, the default used below, so a lost key cannot pass for a stored one.
    auto valueOf = [](int i) { return static_cast<std::int32_t>(i * 7919 - 5'000'000); };
    {
        FileProgressStore store(file_);
        for (int i = 0; i < kKeys; ++i) store.setInt("key-" + std::to_string(i), valueOf(i));
        store.save();
        ASSERT_TRUE(store.lastSaveOk());
    }
    FileProgressStore reopened(file_);
    for (int i = 0; i < kKeys; ++i) {
        ASSERT_EQ(reopened.getInt("key-" + std::to_string(i), 1), valueOf(i)) << i;
    }
}

TEST_F(FileProgressStoreTest, SetIsVisibleAtOnceButDurableOnlyAfterSave) {
    FileProgressStore store(file_);
    store.setInt("NowDAYS", 2);
    store.save();
    store.setInt("NowDAYS", 4);
    store.setInt("PushF", 1);
    EXPECT_EQ(store.getInt("NowDAYS", 1), 4);
    EXPECT_EQ(store.getInt("PushF", 0), 1);

    // Opened while the first store still holds unsaved changes; it sees only what the one save
    // wrote.
    FileProgressStore other(file_);
    EXPECT_EQ(other.getInt("NowDAYS", 1), 2);
    EXPECT_EQ(other.getInt("PushF", 0), 0);
}

TEST_F(FileProgressStoreTest, MissingFileIsAnEmptyStoreAndSaveCreatesTheFolders) {
    const fs::path deep = dir_ / "a" / "b" / "progress.dat";
    FileProgressStore store(deep);
    EXPECT_EQ(store.getInt("NowDAYS", 1), 1);
    EXPECT_TRUE(store.damagedCopy().empty());
    EXPECT_FALSE(fs::exists(dir_ / "a")) << "opening alone must not write";

    store.setInt("DAYS", 3);
    store.save();
    EXPECT_TRUE(store.lastSaveOk());
    EXPECT_EQ(FileProgressStore(deep).getInt("DAYS", 1), 3);
    // The lock file stays after a save, while no temporary file does.
    EXPECT_EQ(namesIn(deep.parent_path()),
              (std::vector<std::string>{"progress.dat", "progress.dat.lock"}));
}

TEST_F(FileProgressStoreTest, FileHidesKeysAndValues) {
    FileProgressStore store(file_);
    store.setInt("NowDAYS", 0x12345678);
    store.setInt("ReviewInt", 1);
    store.save();
    const std::string bytes = readBytes(file_);
    // An empty or missing file would pass every search below without showing anything.
    ASSERT_FALSE(bytes.empty());
    EXPECT_EQ(bytes.find("NowDAYS"), std::string::npos);
    EXPECT_EQ(bytes.find("ReviewInt"), std::string::npos);
    // Looks for the value 0x12345678 in little-endian order here and in big-endian order on the
    // next line.
    EXPECT_EQ(bytes.find("\x78\x56\x34\x12"), std::string::npos);
    EXPECT_EQ(bytes.find("\x12\x34\x56\x78"), std::string::npos);
}

// ---------------------------------------------------------------------------
// Damaged files
// ---------------------------------------------------------------------------

struct DamageCase {
    const char* name;
    // Turns a valid file into a damaged one; `scratch` is a free folder.
    std::string (*damage)(const std::string& valid, const fs::path& scratch);
};

// Takes the bytes by value, so the caller's copy stays intact. `at` must be below the size.
std::string flipByte(std::string bytes, std::size_t at) {
    bytes[at] = static_cast<char>(bytes[at] ^ 0x01);
    return bytes;
}

// A complete file with the same values as validFile, in which only the key differs. The store must
// treat it as damage and not read wrong values out of it.
std::string writtenWithAnotherKey(const std::string&, const fs::path& scratch) {
    auto store = FileProgressStoreTestPeer::open(scratch / "other.dat", "another-build-key");
    store->setInt("NowDAYS", 3);
    store->setInt("DAYS", 4);
    store->save();
    return readBytes(scratch / "other.dat");
}

// Covers files cut short, lengthened, changed by one bit, filled with random bytes or written
// under another key. The offsets are plain numbers, so after a change of the file layout they have
// to be moved for the cases to hit what their names say. An empty file counts as damage, unlike a
// missing one.
const DamageCase kDamageCases[] = {
    {"Empty", [](const std::string&, const fs::path&) { return std::string(); }},
    {"OneByte", [](const std::string& v, const fs::path&) { return v.substr(0, 1); }},
    {"MagicOnly", [](const std::string& v, const fs::path&) { return v.substr(0, 8); }},
    {"HeaderOnly", [](const std::string& v, const fs::path&) { return v.substr(0, 24); }},
    {"HalfFile", [](const std::string& v, const fs::path&) { return v.substr(0, v.size() / 2); }},
    {"LastByteMissing",
     [](const std::string& v, const fs::path&) { return v.substr(0, v.size() - 1); }},
    {"ExtraByte", [](const std::string& v, const fs::path&) { return v + '\0'; }},
    {"FlippedMagic", [](const std::string& v, const fs::path&) { return flipByte(v, 0); }},
    {"FlippedVersion", [](const std::string& v, const fs::path&) { return flipByte(v, 8); }},
    {"FlippedPayload", [](const std::string& v, const fs::path&) { return flipByte(v, 30); }},
    {"FlippedChecksum",
     [](const std::string& v, const fs::path&) { return flipByte(v, v.size() - 1); }},
    {"RandomBytes", [](const std::string&, const fs::path&) { return randomBytes(300, 7); }},
    {"RandomAfterMagic",
     [](const std::string& v, const fs::path&) { return v.substr(0, 8) + randomBytes(60, 8); }},
    {"AnotherKey", writtenWithAnotherKey},
};

// The base fixture already derives from Test, so the parameter comes in through
// WithParamInterface; TestWithParam would bring in Test a second time.
class FileProgressStoreDamageTest : public FileProgressStoreTest,
                                    public ::testing::WithParamInterface<DamageCase> {};

TEST_P(FileProgressStoreDamageTest, ReadsDefaultsKeepsTheFileAsideAndSavesAfresh) {
    const fs::path scratch = dir_ / "damage";
    fs::create_directories(scratch);
    const std::string damaged = GetParam().damage(validFile(), scratch);
    // Clears away what the case wrote, since the count of names at the end covers the whole
    // folder.
    fs::remove_all(scratch);
    writeBytes(file_, damaged);

    {
        FileProgressStore store(file_);
        EXPECT_EQ(store.getInt("NowDAYS", 1), 1);
        EXPECT_EQ(store.getInt("DAYS", 1), 1);
        const fs::path aside = store.damagedCopy();
        ASSERT_FALSE(aside.empty());
        EXPECT_EQ(aside.parent_path(), dir_);
        // The name carries eight digits, a dash and six digits, and a further number only when
        // that name was already taken.
        EXPECT_TRUE(std::regex_match(aside.filename().string(),
                                     std::regex(R"(progress\.dat\.damaged-\d{8}-\d{6}(-\d+)?)")))
            << aside;
        EXPECT_EQ(readBytes(aside), damaged);
        // The damaged file was moved and not copied, so its old name is free for the save that
        // follows.
        EXPECT_FALSE(fs::exists(file_));

        store.setInt("NowDAYS", 2);
        store.save();
        EXPECT_TRUE(store.lastSaveOk());
    }
    FileProgressStore reopened(file_);
    EXPECT_TRUE(reopened.damagedCopy().empty());
    EXPECT_EQ(reopened.getInt("NowDAYS", 1), 2);
    EXPECT_EQ(namesIn(dir_).size(), 3u) << "the new file, the damaged copy and the lock file";
}

INSTANTIATE_TEST_SUITE_P(Cases, FileProgressStoreDamageTest, ::testing::ValuesIn(kDamageCases),
                         [](const auto& param) { return std::string(param.param.name); });

TEST_F(FileProgressStoreTest, EveryFlippedByteIsDetected) {
    const std::string valid = validFile();
    for (std::size_t at = 0; at < valid.size(); ++at) {
        // Bits 0 and 7 are flipped in turn, that is 0x01 and 0x80, so both ends of every byte are
        // tried.
        for (const int bit : {0, 7}) {
            std::string bytes = valid;
            bytes[at] = static_cast<char>(bytes[at] ^ (1 << bit));
            writeBytes(file_, bytes);
            FileProgressStore store(file_);
            EXPECT_EQ(store.getInt("NowDAYS", 1), 1) << "byte " << at << " bit " << bit;
            ASSERT_FALSE(store.damagedCopy().empty()) << "byte " << at << " bit " << bit;
            // Removes the copy before the next pass; otherwise hundreds of them would pile up and
            // compete for the same timestamps.
            fs::remove(store.damagedCopy());
        }
    }
}

// Has to build the same text as the store does for its copies, in local time and to the second, or
// the names occupied in the next test would not collide.
std::string localStamp(std::time_t t) {
    std::tm local{};
    localtime_r(&t, &local);
    char text[32];
    std::strftime(text, sizeof text, "%Y%m%d-%H%M%S", &local);
    return text;
}

TEST_F(FileProgressStoreTest, EarlierDamagedCopiesAreNeverOverwritten) {
    // Occupy the names for this second and the next two, so the counter is needed.
    const std::time_t now = std::time(nullptr);
    std::vector<fs::path> taken;
    for (std::time_t t = now; t < now + 3; ++t) {
        taken.push_back(dir_ / ("progress.dat.damaged-" + localStamp(t)));
        writeBytes(taken.back(), "older copy");
    }

    writeBytes(file_, "first damage");
    // The temporary store is gone at the end of this line; only the path of its copy is kept. The
    // second damage below then meets the taken names as well as this first copy.
    const fs::path first = FileProgressStore(file_).damagedCopy();
    writeBytes(file_, "second damage");
    const fs::path second = FileProgressStore(file_).damagedCopy();

    ASSERT_FALSE(first.empty());
    ASSERT_FALSE(second.empty());
    EXPECT_NE(first, second);
    EXPECT_EQ(readBytes(first), "first damage");
    EXPECT_EQ(readBytes(second), "second damage");
    for (const fs::path& p : taken) EXPECT_EQ(readBytes(p), "older copy") << p;
    bool counted = false;
    for (const fs::path& p : taken) {
        // True if the name is an occupied one followed by a dash and more, which shows that the
        // store moved on to the counter instead of overwriting.
        counted = counted || first.string().rfind(p.string() + "-", 0) == 0;
    }
    EXPECT_TRUE(counted) << first;
}

TEST_F(FileProgressStoreTest, LeftoverTemporaryFilesAreIgnored) {
    writeBytes(file_, validFile());
    writeBytes(dir_ / "progress.dat.tmp-999-00000000deadbeef", "half a save");
    writeBytes(dir_ / "notes.txt", "not ours");
    FileProgressStore store(file_);
    EXPECT_TRUE(store.damagedCopy().empty());
    EXPECT_EQ(store.getInt("NowDAYS", 1), 3);
    // The leftover is gone and the unrelated file is still there. No save has run, so the lock
    // file comes from the clean-up on opening.
    EXPECT_EQ(namesIn(dir_),
              (std::vector<std::string>{"notes.txt", "progress.dat", "progress.dat.lock"}));
}

TEST_F(FileProgressStoreTest, LeftoverTemporaryFileWithoutARealFileIsAnEmptyStore) {
    // The content is complete and valid on purpose: even then a temporary file is not taken for
    // the store, because its save never reached the rename.
    writeBytes(dir_ / "progress.dat.tmp-999-00000000deadbeef", validFile());
    FileProgressStore store(file_);
    EXPECT_TRUE(store.damagedCopy().empty());
    EXPECT_EQ(store.getInt("NowDAYS", 1), 1);
}

TEST_F(FileProgressStoreTest, StartUpRemovesOnlyItsOwnLeftoversAndNoneWhileASaveRuns) {
    writeBytes(file_, validFile());
    // Each misses the shape of a temporary name in one way: no second part, a second part that is
    // not hexadecimal, an empty number, and no dash after "tmp".
    const std::vector<std::string> others = {"progress.dat.tmp-notes", "progress.dat.tmp-1-xyz",
                                             "progress.dat.tmp--00000000deadbeef",
                                             "progress.dat.tmpfile"};
    for (const auto& n : others) writeBytes(dir_ / n, "the reader's own");
    const std::string leftover = "progress.dat.tmp-999-00000000deadbeef";
    writeBytes(dir_ / leftover, "half a save");

    {
        // Another instance in the middle of a save holds the lock.
        const int held = ::open((dir_ / "progress.dat.lock").c_str(), O_RDWR | O_CREAT, 0600);
        ASSERT_GE(held, 0);
        // flock belongs to the open file description, so this lock shuts out the store even though
        // both are in one process. Opening must go on without waiting, or the test would hang
        // here.
        ASSERT_EQ(::flock(held, LOCK_EX), 0);
        FileProgressStore store(file_);
        EXPECT_EQ(store.getInt("NowDAYS", 1), 3);
        EXPECT_TRUE(fs::exists(dir_ / leftover)) << "a running save's file was removed";
        ::close(held);
    }
    // Closing the descriptor above released the lock, so this opening may clean up.
    FileProgressStore store(file_);
    EXPECT_FALSE(fs::exists(dir_ / leftover));
    for (const auto& n : others) EXPECT_EQ(readBytes(dir_ / n), "the reader's own") << n;
}

TEST_F(FileProgressStoreTest, ASymlinkIsFollowedAndStaysALink) {
    const fs::path target = dir_ / "real" / "progress.dat";
    fs::create_directories(target.parent_path());
    // The link text is relative and is resolved from the folder the link is in, not from the
    // current one.
    fs::create_symlink("real/progress.dat", file_);
    {
        FileProgressStore store(file_);
        EXPECT_EQ(store.filePath(), target);
        store.setInt("DAYS", 2);
        store.save();
        ASSERT_TRUE(store.lastSaveOk()) << store.lastSaveError();
    }
    EXPECT_TRUE(fs::is_symlink(file_));
    EXPECT_EQ(FileProgressStore(target).getInt("DAYS", 1), 2);
    EXPECT_EQ(FileProgressStore(file_).getInt("DAYS", 1), 2);
    // The lock file sits beside the target, so instances that come through the link and directly
    // share one lock.
    EXPECT_EQ(namesIn(target.parent_path()),
              (std::vector<std::string>{"progress.dat", "progress.dat.lock"}));
}

// Four instances open the store together and save over and over while a fifth
// starts up again and again; what each saved that only grows is all there.
TEST_F(FileProgressStoreTest, InstancesSideBySideNeverTakeBackEachOthersProgress) {
    constexpr int kSavers = 4;
    constexpr int kRounds = 40;
    // DAYS keeps the highest number, `seen` joins the bits of all, and any other key takes the
    // value saved last.
    auto rules = [](const std::string& key) {
        if (key == "DAYS") return MergeRule::kHighest;
        if (key == "seen") return MergeRule::kUnion;
        return MergeRule::kLastSaved;
    };
    // Used as a starting gate: nothing is ever written to it, and reads in the children return 0
    // once every copy of the writing end is closed, the parent's last of all.
    int go[2];
    ASSERT_EQ(::pipe(go), 0);
    std::vector<pid_t> children;
    // Goes one past kSavers: children 0 to 3 save, and child 4 only opens the store.
    for (int i = 0; i <= kSavers; ++i) {
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child != 0) {
            children.push_back(child);
            continue;
        }
        ::close(go[1]);
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (i == kSavers) {
            char byte;
            if (::read(go[0], &byte, 1) != 0) ::_exit(5);
            // Each opening may clean up leftovers. If it ever removed the temporary file of a
            // running save, that saver would fail and leave with code 7.
            for (int n = 0; n < 300; ++n) {
                FileProgressStore starter(file_);
                if (!starter.openError().empty()) ::_exit(6);
            }
            ::_exit(0);
        }
        // Opened before the gate, so all savers start from the same empty store and their later
        // saves would erase each other's values without merging.
        FileProgressStore store(file_);
        store.setMergeRules(rules);
        char byte;
        if (::read(go[0], &byte, 1) != 0) ::_exit(5);  // every instance has read the store
        for (int round = 0; round < kRounds; ++round) {
            store.setInt("DAYS", i + 1);
            // Child i adds bit i, so the four children together give 0b1111, or 15.
            store.setInt("seen", store.getInt("seen", 0) | (1 << i));
            store.setInt("NowDAYS", i + 1);
            // A key that only this child writes; a save by another child that put back an older
            // value would show in the final check.
            store.setInt("own-" + std::to_string(i), round);
            store.save();
            if (!store.lastSaveOk()) ::_exit(7);
            // What the others saved is seen here after a save.
            if (store.getInt("DAYS", 0) < i + 1) ::_exit(8);
        }
        ::_exit(0);
    }
    ::close(go[0]);
    ::close(go[1]);  // all start together
    for (const pid_t child : children) {
        int status = 0;
        // Collects the children one by one; a nonzero exit code tells which step failed, from 5
        // for the gate to 8 for a day that went down.
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
    }
    FileProgressStore store(file_);
    EXPECT_EQ(store.getInt("DAYS", 0), kSavers);
    EXPECT_EQ(store.getInt("seen", 0), (1 << kSavers) - 1);
    // The last save wins here, and which child makes it is open, so any day from 1 to 4 is right.
    const std::int32_t now = store.getInt("NowDAYS", 0);
    EXPECT_TRUE(now >= 1 && now <= kSavers) << now;
    for (int i = 0; i < kSavers; ++i)
        EXPECT_EQ(store.getInt("own-" + std::to_string(i), -1), kRounds - 1) << i;
    EXPECT_FALSE(anyNameContains(dir_, ".tmp-"));
}

TEST_F(FileProgressStoreTest, AChoiceIsTheLastSavedAndNotOverwrittenByOneNotMade) {
    // Both are opened before either saves, so b does not know of the day that a then stores.
    FileProgressStore a(file_), b(file_);
    a.setInt("NowDAYS", 3);
    a.save();
    b.setInt("PushF", 1);
    b.save();  // b never picked a day: a's pick stays
    EXPECT_EQ(FileProgressStore(file_).getInt("NowDAYS", 1), 3);
    // The file now holds 3, but b still answers with its default, since a save does not take up
    // another's choice.
    EXPECT_EQ(b.getInt("NowDAYS", 1), 1) << "an instance keeps playing its own day";
    b.setInt("NowDAYS", 2);
    b.save();
    EXPECT_EQ(FileProgressStore(file_).getInt("NowDAYS", 1), 2);
    EXPECT_EQ(FileProgressStore(file_).getInt("PushF", 0), 1);
}

// What another instance saved is taken up without a save of this one: the
// values that grow, not the choices; nothing is written, and what was set here
// meanwhile is still saved as this instance's own.
TEST_F(FileProgressStoreTest, TakingUpWhatAnotherSavedWritesNothingAndKeepsOwnChoices) {
    auto rules = [](const std::string& key) {
        if (key == "DAYS") return MergeRule::kHighest;
        if (key == "seen") return MergeRule::kUnion;
        return MergeRule::kLastSaved;
    };
    FileProgressStore a(file_), b(file_);
    a.setMergeRules(rules);
    b.setMergeRules(rules);
    b.setInt("DAYS", 4);
    b.setInt("seen", 0b0100);
    b.setInt("NowDAYS", 2);  // set here, not saved yet
    a.setInt("DAYS", 3);
    a.setInt("seen", 0b0011);
    a.setInt("NowDAYS", 3);
    a.setInt("SetTextSpeed", 0);
    a.save();
    // Kept to show below that taking up leaves the file unchanged to the byte.
    const std::string stored = readBytes(file_);

    b.takeUpStored();
    EXPECT_EQ(b.getInt("DAYS", 1), 4) << "the higher day is this instance's own";
    // 0b0100 set here and 0b0011 from the file join to 0b0111, although b has not saved yet.
    EXPECT_EQ(b.getInt("seen", 0), 0b0111);
    EXPECT_EQ(b.getInt("NowDAYS", 1), 2);
    // The 2 is the default asked for: the 0 that a stored stays out of b's memory, and b's own
    // save further down must still leave it in the file.
    EXPECT_EQ(b.getInt("SetTextSpeed", 2), 2) << "another's choice is not taken up";
    EXPECT_EQ(readBytes(file_), stored);

    b.save();
    const FileProgressStore after(file_);
    EXPECT_EQ(after.getInt("DAYS", 1), 4);
    EXPECT_EQ(after.getInt("seen", 0), 0b0111);
    EXPECT_EQ(after.getInt("NowDAYS", 1), 2) << "the choice set here before the take-up";
    EXPECT_EQ(after.getInt("SetTextSpeed", 2), 0);
}

// ---------------------------------------------------------------------------
// Failed saves
// ---------------------------------------------------------------------------

TEST_F(FileProgressStoreTest, SaveBelowARegularFileFailsQuietly) {
    const fs::path blocker = dir_ / "blocker";
    writeBytes(blocker, "keep me");
    // In the first path the regular file is the direct parent, and in the second it sits one level
    // higher, where a folder would have to be made.
    for (const fs::path& path : {blocker / "progress.dat", blocker / "sub" / "progress.dat"}) {
        FileProgressStore store(path);
        // A path that cannot lead to a file is not damage, so nothing is moved aside.
        EXPECT_TRUE(store.damagedCopy().empty());
        store.setInt("NowDAYS", 2);
        store.save();
        EXPECT_FALSE(store.lastSaveOk()) << path;
        EXPECT_EQ(store.getInt("NowDAYS", 1), 2) << "the value stays set in memory";
    }
    EXPECT_TRUE(fs::is_regular_file(blocker));
    EXPECT_EQ(readBytes(blocker), "keep me");
    EXPECT_EQ(namesIn(dir_), std::vector<std::string>{"blocker"});
}

TEST_F(FileProgressStoreTest, LastSaveOkFollowsTheLatestSave) {
    const fs::path blocker = dir_ / "data";
    writeBytes(blocker, "in the way");
    FileProgressStore store(blocker / "progress.dat");
    store.setInt("DAYS", 3);
    store.save();
    EXPECT_FALSE(store.lastSaveOk());

    fs::remove(blocker);
    // No value is set again: the failed save kept DAYS in memory, and this one writes it after
    // making the folder where the file stood.
    store.save();
    EXPECT_TRUE(store.lastSaveOk());
    EXPECT_EQ(FileProgressStore(blocker / "progress.dat").getInt("DAYS", 1), 3);
}

// Runs `body` in a child process and returns its exit status, or -1.
template <typename Body>
int exitStatusOfChild(Body body) {
    const pid_t child = ::fork();
    // _exit ends the child at once, without running the parent's exit handlers or flushing its
    // copied output a second time. Only the low eight bits of the result come through, so bodies
    // return small codes.
    if (child == 0) ::_exit(body());
    if (child < 0) return -1;
    int status = 0;
    // A child ended by a signal has no exit status and gives -1, which no body here returns.
    if (::waitpid(child, &status, 0) != child || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
}

TEST_F(FileProgressStoreTest, WriteFailureKeepsTheOldFileAndLeavesNoTemporary) {
    const std::string old = validFile();
    writeBytes(file_, old);
    // The child cannot write files larger than 4 KiB, so the save fails mid-write.
    const int status = exitStatusOfChild([this] {
        ::signal(SIGXFSZ, SIG_IGN);
        // Both limits apply to the child alone. With SIGXFSZ ignored above, a write past the limit
        // fails with an error the store can handle instead of killing the process.
        const rlimit limit{4096, 4096};
        if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) return 10;
        FileProgressStore store(file_);
        // A key of 20000 bytes takes the file well past 4096, while the old file stays as it was.
        store.setInt(std::string(20000, 'x'), 1);
        store.save();
        if (store.lastSaveOk()) return 11;
        // The value loaded from the old file must still be in memory after the failed save.
        return store.getInt("NowDAYS", 1) == 3 ? 0 : 12;
    });
    ASSERT_EQ(status, 0);
    EXPECT_EQ(readBytes(file_), old);
    EXPECT_EQ(namesIn(dir_), (std::vector<std::string>{"progress.dat", "progress.dat.lock"}));
}

// ---------------------------------------------------------------------------
// Crash safety
// ---------------------------------------------------------------------------

// A child saves generation after generation (keys a, b, c all equal to n) until
// it is killed at a random moment; each reopen must see one whole generation.
TEST_F(FileProgressStoreTest, KilledSaverLeavesOneWholeGeneration) {
    constexpr int kRounds = 200;
    // A fixed seed repeats the same delays in each run; where in a save the kill lands still
    // depends on the machine.
    std::mt19937 rng(20240611);
    std::uniform_int_distribution<int> delayMicros(200, 3000);
    std::int32_t lastSeen = 0;
    int killedMidSave = 0;

    for (int round = 0; round < kRounds; ++round) {
        // Lets the child report that it has opened the store, so the delay is counted from then
        // and the kill falls among its saves and not in its start-up.
        int ready[2];
        ASSERT_EQ(::pipe(ready), 0);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::close(ready[0]);
            ::prctl(PR_SET_PDEATHSIG, SIGKILL);
            // Ends the child by itself if the kill never comes; the exit code 4 then fails the
            // check on the signal.
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
            FileProgressStore store(file_);
            // Goes on from the stored number, so generations rise over all rounds and can be
            // compared with lastSeen.
            std::int32_t generation = store.getInt("a", 0);
            if (::write(ready[1], "r", 1) != 1) ::_exit(2);
            while (std::chrono::steady_clock::now() < deadline) {
                ++generation;
                // All three keys carry the same number, so a file mixed from two saves would show
                // as keys that differ.
                store.setInt("a", generation);
                store.setInt("b", generation);
                store.setInt("c", generation);
                store.save();
                if (!store.lastSaveOk()) ::_exit(3);
            }
            ::_exit(4);
        }
        ::close(ready[1]);
        char byte = 0;
        // If the child dies before it reports, the read returns 0, because the parent has closed
        // its own writing end. Without that close it would wait forever.
        const bool started = ::read(ready[0], &byte, 1) == 1;
        ::close(ready[0]);
        if (started) std::this_thread::sleep_for(std::chrono::microseconds(delayMicros(rng)));
        ::kill(child, SIGKILL);
        int status = 0;
        // The child is collected before the checks that follow, so a failing check leaves no
        // process behind.
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(started) << "round " << round;
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
            << "round " << round << ": the saver stopped by itself";
        // Has to be looked at before the store is opened below, since opening removes such
        // leftovers.
        if (anyNameContains(dir_, ".tmp-")) ++killedMidSave;

        FileProgressStore store(file_);
        ASSERT_TRUE(store.damagedCopy().empty()) << "round " << round;
        const std::int32_t a = store.getInt("a", 0);
        ASSERT_EQ(store.getInt("b", 0), a) << "round " << round;
        ASSERT_EQ(store.getInt("c", 0), a) << "round " << round;
        // A kill loses nothing already handed to the system, so a generation seen once must not go
        // back. It may be higher than the last one seen by any number of saves.
        ASSERT_GE(a, lastSeen) << "round " << round;
        lastSeen = a;
    }
    // Without this, a saver that never got a save through would pass each round with all three
    // keys at 0.
    EXPECT_GT(lastSeen, 0) << "no save ever completed";
    EXPECT_FALSE(anyNameContains(dir_, ".damaged-"));
    RecordProperty("rounds", kRounds);
    RecordProperty("killed_mid_save", killedMidSave);
    RecordProperty("generations", lastSeen);
}

// ---------------------------------------------------------------------------
// Default path
// ---------------------------------------------------------------------------

struct DefaultPathCase {
    const char* name;
    // An empty string is a case of its own: the variable is set but holds nothing.
    const char* xdgDataHome;  // nullptr: unset
    const char* home;         // nullptr: unset
    const char* expected;
    const char* from;  // found in what defaultPath says of it
};

// The environment belongs to the whole process, so both variables are recorded before each case
// and put back afterwards, also when a check fails.
class FileProgressStoreDefaultPathTest : public ::testing::TestWithParam<DefaultPathCase> {
protected:
    void SetUp() override {
        saved_[0] = current("XDG_DATA_HOME");
        saved_[1] = current("HOME");
    }
    void TearDown() override {
        restore("XDG_DATA_HOME", saved_[0]);
        restore("HOME", saved_[1]);
    }
    static std::optional<std::string> current(const char* name) {
        const char* value = std::getenv(name);
        // Copies the text, because a later setenv may change or free what getenv points to. An
        // unset variable becomes nullopt, distinct from an empty value.
        return value ? std::optional<std::string>(value) : std::nullopt;
    }
    // Also used by the test itself to set up a case, since "unset" has to be produced as exactly
    // as any value.
    static void restore(const char* name, const std::optional<std::string>& value) {
        if (value) {
            ::setenv(name, value->c_str(), 1);
        } else {
            ::unsetenv(name);
        }
    }
    // Index 0 holds XDG_DATA_HOME and index 1 holds HOME.
    std::optional<std::string> saved_[2];
};

TEST_P(FileProgressStoreDefaultPathTest, FollowsTheEnvironment) {
    const DefaultPathCase& c = GetParam();
    restore("XDG_DATA_HOME",
            c.xdgDataHome ? std::optional<std::string>(c.xdgDataHome) : std::nullopt);
    restore("HOME", c.home ? std::optional<std::string>(c.home) : std::nullopt);
    // "~" in the expected path: the home folder the user database gives,
    // as a login would have set HOME.
    std::string expected = c.expected;
    if (expected[0] == '~') {
        const passwd* user = ::getpwuid(::getuid());
        ASSERT_TRUE(user && user->pw_dir);
        // Drops only the "~": with a home folder of /home/reader, "~/.local" becomes
        // "/home/reader/.local".
        expected = user->pw_dir + expected.substr(1);
    }
    std::string from;
    EXPECT_EQ(FileProgressStore::defaultPath(&from), fs::path(expected));
    // Only part of the explanation is compared, as it may also name the user, which differs
    // between machines.
    EXPECT_NE(from.find(c.from), std::string::npos) << from;
}

// The result whenever HOME is "/home/reader" and XDG_DATA_HOME gives nothing usable.
constexpr const char* kHomePath = "/home/reader/.local/share/lumitera/progress.dat";

// A relative or empty XDG_DATA_HOME counts as not set, and an empty HOME likewise, so the order is
// XDG_DATA_HOME, then HOME, then the user database.
INSTANTIATE_TEST_SUITE_P(
    Cases, FileProgressStoreDefaultPathTest,
    ::testing::Values(DefaultPathCase{"XdgAbsolute", "/xdg/data", "/home/reader",
                                      "/xdg/data/lumitera/progress.dat", "from XDG_DATA_HOME"},
                      DefaultPathCase{"XdgRelative", "xdg/data", "/home/reader", kHomePath,
                                      "from HOME"},
                      DefaultPathCase{"XdgEmpty", "", "/home/reader", kHomePath, "from HOME"},
                      DefaultPathCase{"XdgUnset", nullptr, "/home/reader", kHomePath, "from HOME"},
                      // Never the current folder, wherever the app was started.
                      DefaultPathCase{"NothingSet", nullptr, nullptr,
                                      "~/.local/share/lumitera/progress.dat",
                                      "HOME is not set: the home folder of"},
                      DefaultPathCase{"XdgRelativeNoHome", "xdg/data", nullptr,
                                      "~/.local/share/lumitera/progress.dat",
                                      "in the user database"},
                      DefaultPathCase{"HomeEmpty", nullptr, "",
                                      "~/.local/share/lumitera/progress.dat",
                                      "HOME is not set"}),
    [](const auto& param) { return std::string(param.param.name); });

}  // namespace
}  // namespace engine

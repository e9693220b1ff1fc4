// The progress store's save against files held in memory: the order of its
// file operations, a power cut after every one of them with the writes not
// yet synced lost or torn in every way, and every operation failing.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <functional>
#include <iostream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "engine/progress_store.h"
#include "engine/store_files.h"

namespace engine {
namespace {

constexpr const char* kFolder = "/s";
constexpr const char* kStore = "/s/progress.dat";

using Values = std::map<std::string, std::int32_t>;

// One folder of files as a disk holds them: what a program sees now, and what
// survives a power cut (the synced contents, the entries of the last folder
// sync) with the folder's later changes in the order they were made; and the
// folders a save made on the way to it, each of which survives a power cut
// for sure only once the folder that holds it was synced.
struct Disk {
    // `now` is what a running program reads back, and `durable` is what the last fsync of the file
    // fixed. Writes only append to `now`, so `durable` stays a prefix of it, and the bytes past
    // that prefix are the ones a power cut may tear.
    struct Inode {
        std::string now, durable;
    };
    // A rename uses both names, a link uses `name` and `inode`, and an unlink uses `name` alone;
    // fields a kind does not need stay empty or -1.
    struct Change {
        enum Kind { kLink, kRename, kUnlink } kind;
        std::string name, to;
        int inode = -1;
    };
    // Entries refer to inodes by index. An inode is never removed, even when a rename or unlink
    // takes its name away, so indexes kept in `durableEntries` and `unsynced` stay valid.
    std::vector<Inode> inodes;
    // Replaying `unsynced` in order over `durableEntries` gives `entries`. The power cut model
    // rests on this: it replays only the first few changes to get a folder caught part way.
    std::map<std::string, int> entries, durableEntries;
    std::vector<Change> unsynced;
    struct Made {
        std::string path;
        bool synced = false;  // its entry in the folder that holds it
    };
    std::vector<Made> made;

    // Used both for the live entries and for replaying changes after a power cut, so the two
    // cannot come to follow different rules.
    static void apply(std::map<std::string, int>& e, const Change& c) {
        switch (c.kind) {
            case Change::kLink: e[c.name] = c.inode; break;
            case Change::kRename: {
                auto it = e.find(c.name);
                if (it == e.end()) break;
                const int inode = it->second;
                e.erase(it);
                // Takes the target name over from whatever held it, as a POSIX rename does:
                // {progress.dat: 0, tmp: 1} becomes {progress.dat: 1}, with no state between in
                // which progress.dat is missing. Inode 0 is left without a name.
                e[c.to] = inode;
                break;
            }
            case Change::kUnlink: e.erase(c.name); break;
        }
    }
};

// The store's folder, and the folders there are before any save.
std::string g_folder = kFolder;
// These never appear in a disk's `made` list, so no power cut removes them and no sync is needed
// to keep them.
const std::set<std::string> kThere = {"/", "/s"};

// Gives the name under which the disk's entries list a path, so "/s/progress.dat" becomes
// "progress.dat" while g_folder is "/s". A path outside the store's folder gives an empty string,
// which no file entry uses.
std::string nameIn(const std::string& path) {
    const std::string prefix = g_folder + "/";
    return path.rfind(prefix, 0) == 0 ? path.substr(prefix.size()) : std::string();
}

// Temporary names differ every run; the log calls them all "tmp".
std::string shown(const std::string& name) {
    return name.find(".tmp-") != std::string::npos ? "tmp" : name;
}

// Carries out the store's file operations on a Disk and writes most of them to `log`. A logged
// operation first passes through fault(), which may refuse it before it changes anything; those
// that change the disk or open something then call afterOp with the resulting disk. Failures come
// back as negative errno values.
class MemoryFiles final : public StoreFiles {
public:
    explicit MemoryFiles(Disk disk = {}) : disk_(std::move(disk)) {}

    Disk disk_;
    std::vector<std::string> log;
    // The next call of `failOp` returns -failErrno without doing anything.
    std::string failOp;
    // A positive errno value such as EIO; fault() negates it.
    int failErrno = 0;
    // Called after every operation that was carried out.
    std::function<void(const Disk&)> afterOp;

    bool folderThere(const std::string& path) const {
        if (kThere.count(path)) return true;
        for (const auto& m : disk_.made)
            if (m.path == path) return true;
        return false;
    }

    // A path that names nothing is a success with kind kMissing and size 0, not an error. This
    // call is neither logged nor open to an injected failure.
    int stat(const std::string& path, Kind& kind, std::uint64_t& size) override {
        size = 0;
        kind = Kind::kMissing;
        if (folderThere(path)) {
            kind = Kind::kFolder;
            return 0;
        }
        if (!folderThere(g_folder)) return 0;
        auto it = disk_.entries.find(nameIn(path));
        if (it != disk_.entries.end()) {
            kind = Kind::kRegular;
            size = disk_.inodes[static_cast<std::size_t>(it->second)].now.size();
        }
        return 0;
    }
    std::string resolve(const std::string& path) override { return path; }

    int openRead(const std::string& path) override {
        if (int r = fault("open " + shown(nameIn(path)))) return r;
        auto it = disk_.entries.find(nameIn(path));
        if (it == disk_.entries.end()) return -ENOENT;
        return descriptor(it->second, nameIn(path));
    }
    int createNew(const std::string& path) override {
        const std::string name = nameIn(path);
        if (int r = fault("create " + shown(name))) return r;
        if (disk_.entries.count(name)) return -EEXIST;
        // link() reports one operation and descriptor() another, so creating a file gives two
        // crash points: one once the name exists and one once it is open.
        return descriptor(link(name), name);
    }
    int openLock(const std::string& path) override {
        const std::string name = nameIn(path);
        if (int r = fault("open-lock")) return r;
        auto it = disk_.entries.find(name);
        // Makes the lock file when it is missing, which is itself an unsynced folder change that a
        // later power cut can lose.
        return descriptor(it != disk_.entries.end() ? it->second : link(name), name);
    }
    int openFolder(const std::string& path) override {
        if (int r = fault("open-folder")) return r;
        if (!folderThere(path)) return -ENOENT;
        // Inode -1 marks the descriptor as a folder, and the full path is kept as its name so that
        // fsync can tell which folder is being synced.
        return descriptor(-1, path);
    }
    long read(int fd, void* buf, std::size_t size) override {
        if (int r = fault("read " + shown(fds_[fd].name))) return r;
        Fd& f = fds_[fd];
        const std::string& data = disk_.inodes[static_cast<std::size_t>(f.inode)].now;
        // The inner min keeps the subtraction from wrapping below zero. With 10 bytes of data at
        // position 8, a read of 4 gives 2 bytes, and the next one gives 0, the end of the file.
        const std::size_t n = std::min(size, data.size() - std::min(data.size(), f.pos));
        std::memcpy(buf, data.data() + f.pos, n);
        f.pos += n;
        return static_cast<long>(n);
    }
    long write(int fd, const void* buf, std::size_t size) override {
        if (int r = fault("write " + shown(fds_[fd].name))) return r;
        // Ignores the descriptor's position and takes the whole buffer at once, so short writes do
        // not occur in this model.
        disk_.inodes[static_cast<std::size_t>(fds_[fd].inode)].now.append(
            static_cast<const char*>(buf), size);
        done();
        return static_cast<long>(size);
    }
    int fsync(int fd) override {
        const Fd& f = fds_[fd];
        // The failure is decided before anything is marked durable, so a sync that fails leaves
        // the surviving state as it was.
        if (int r = fault(f.inode < 0 ? "fsync-folder " + f.name : "fsync " + shown(f.name))) return r;
        if (f.inode < 0) {
            if (f.name == g_folder) {
                // Syncing the store's folder fixes its names only. A file renamed into place but
                // never fsynced itself would still be found torn, which is how the tests notice a
                // missing file sync.
                disk_.durableEntries = disk_.entries;
                disk_.unsynced.clear();
            }
            // A folder made is certain to survive only through a sync of its parent, so syncing
            // "/s/a" settles "/s/a/b" but not "/s/a" itself.
            for (auto& m : disk_.made)
                if (folderOf(m.path) == f.name) m.synced = true;
        } else {
            auto& inode = disk_.inodes[static_cast<std::size_t>(f.inode)];
            inode.durable = inode.now;
        }
        done();
        return 0;
    }
    int close(int fd) override {
        // The name has to be taken before the erase. The descriptor is gone even when the close
        // then reports a failure.
        const std::string name = fds_[fd].inode < 0 ? "folder" : shown(fds_[fd].name);
        fds_.erase(fd);
        if (int r = fault("close " + name)) return r;
        return 0;
    }
    int lock(int, bool) override { return fault("lock"); }
    int unlock(int) override {
        // Goes to the log directly and not through fault(), so no test can make an unlock fail.
        log.push_back("unlock");
        return 0;
    }
    int rename(const std::string& from, const std::string& to) override {
        if (int r = fault("rename " + shown(nameIn(from)) + " " + shown(nameIn(to)))) return r;
        if (!disk_.entries.count(nameIn(from))) return -ENOENT;
        change({Disk::Change::kRename, nameIn(from), nameIn(to)});
        return 0;
    }
    int unlink(const std::string& path) override {
        if (int r = fault("unlink " + shown(nameIn(path)))) return r;
        if (!disk_.entries.count(nameIn(path))) return -ENOENT;
        change({Disk::Change::kUnlink, nameIn(path), {}});
        return 0;
    }
    int makeFolder(const std::string& path) override {
        if (int r = fault("mkdir " + path)) return r;
        if (folderThere(path)) return -EEXIST;
        // Like mkdir, makes one level only; the caller has to make the parents first, from the
        // outermost in.
        if (!folderThere(folderOf(path))) return -ENOENT;
        disk_.made.push_back({path});
        done();
        return 0;
    }
    int list(const std::string&, std::vector<std::string>& names) override {
        names.clear();
        for (const auto& e : disk_.entries) names.push_back(e.first);
        return 0;
    }

private:
    // Holds the inode and not just the name, so an open descriptor keeps reaching the same file
    // after a rename. `name` is the one used at opening and serves the log and folder syncs.
    struct Fd {
        int inode;
        std::string name;
        std::size_t pos = 0;
    };

    // Matches `failOp` as a prefix, so "rename" catches "rename tmp progress.dat". It clears
    // `failOp` once it fires: just one call fails, and an empty `failOp` afterwards shows that the
    // operation was reached.
    int fault(const std::string& op) {
        log.push_back(op);
        if (failOp.empty() || op.rfind(failOp, 0) != 0) return 0;
        failOp.clear();
        log.back() += " (fails)";
        return -failErrno;
    }
    void done() {
        if (afterOp) afterOp(disk_);
    }
    int descriptor(int inode, const std::string& name) {
        fds_[next_] = {inode, name};
        done();
        return next_++;
    }
    int link(const std::string& name) {
        disk_.inodes.push_back({});
        const int inode = static_cast<int>(disk_.inodes.size() - 1);
        change({Disk::Change::kLink, name, {}, inode});
        return inode;
    }
    // The one way in which file entries change during an operation. Applying and recording the
    // change together keeps `entries` in step with `unsynced`, and afterOp then sees both.
    void change(Disk::Change c) {
        Disk::apply(disk_.entries, c);
        disk_.unsynced.push_back(std::move(c));
        done();
    }

    std::map<int, Fd> fds_;
    // Counts up and never reuses a number, so a closed descriptor is not mistaken for one opened
    // later.
    int next_ = 3;
};

// A disk whose store file holds `values`, every byte synced.
Disk diskWith(const Values& values) {
    // Goes through a real save, so the starting file has the store's own format. The check for
    // unsynced changes makes sure that later power cuts concern the save under test and not this
    // one.
    MemoryFiles files;
    FileProgressStore store(kStore, files);
    for (const auto& [k, v] : values) store.setInt(k, v);
    store.save();
    EXPECT_TRUE(store.lastSaveOk()) << store.lastSaveError();
    Disk d = files.disk_;
    EXPECT_TRUE(d.unsynced.empty());
    return d;
}

// Both shared keys differ between the two sets and PushF is only in the new one, so a mixture
// equals neither: NowDAYS 3 with DAYS 2, for instance, is counted as wrong.
const Values kOld = {{"NowDAYS", 2}, {"DAYS", 2}};
const Values kNew = {{"NowDAYS", 3}, {"DAYS", 3}, {"PushF", 1}};

Values valuesIn(const FileProgressStore& store) {
    Values v;
    // -99 is in neither set and marks a key as absent, so an absent key is left out of the map
    // instead of being taken for a stored default.
    for (const auto& key : {"NowDAYS", "DAYS", "PushF"}) {
        const std::int32_t x = store.getInt(key, -99);
        if (x != -99) v[key] = x;
    }
    return v;
}

std::vector<Disk> afterPowerCutInFolder(const Disk& d);

// Every disk a power cut can leave: each folder made whose entry was not yet
// synced kept or lost (and all in it with a lost one), any number of the
// store folder's unsynced changes kept in order, and each file whose writes
// were not synced found with them dropped, cut at any length, or its
// unsynced bytes zeroed.
std::vector<Disk> afterPowerCut(const Disk& d) {
    std::vector<std::size_t> open;
    for (std::size_t i = 0; i < d.made.size(); ++i)
        if (!d.made[i].synced) open.push_back(i);
    std::vector<Disk> out;
    // Each bit of `keep` decides one unsynced folder: two of them give the four values 0 to 3.
    // With none, the loop still runs once and keeps every folder.
    for (std::size_t keep = 0; keep < (std::size_t{1} << open.size()); ++keep) {
        Disk folders = d;
        folders.made.clear();
        std::set<std::string> there = kThere;
        for (std::size_t i = 0; i < d.made.size(); ++i) {
            const auto k = std::find(open.begin(), open.end(), i);
            const bool kept = k == open.end() || (keep >> (k - open.begin())) & 1;
            // Folders are listed in the order they were made, so the parent has already been
            // decided. If "/s/a" is lost, "/s/a/b" goes with it whatever its own bit says, and
            // some outcomes therefore come up more than once.
            if (kept && there.count(folderOf(d.made[i].path))) {
                there.insert(d.made[i].path);
                folders.made.push_back({d.made[i].path, true});
            }
        }
        if (!there.count(g_folder)) {
            // The store's folder is gone, and every file that was in it.
            folders.entries.clear();
            folders.durableEntries.clear();
            folders.unsynced.clear();
        }
        for (Disk& cut : afterPowerCutInFolder(folders)) {
            // The inner function builds each disk afresh without folders, so the surviving ones
            // have to be put back, or the reopened store would find no folder at all.
            cut.made = folders.made;
            out.push_back(std::move(cut));
        }
    }
    return out;
}

std::vector<Disk> afterPowerCutInFolder(const Disk& d) {
    std::vector<Disk> out;
    // Counts from none to all, so three unsynced changes give four sets of entries. A change is
    // never kept without the ones before it.
    for (std::size_t kept = 0; kept <= d.unsynced.size(); ++kept) {
        std::map<std::string, int> entries = d.durableEntries;
        for (std::size_t i = 0; i < kept; ++i) Disk::apply(entries, d.unsynced[i]);
        std::vector<std::vector<std::string>> forms(d.inodes.size());
        for (std::size_t i = 0; i < d.inodes.size(); ++i) {
            const auto& [now, durable] = d.inodes[i];
            if (now == durable || now.rfind(durable, 0) != 0) {
                forms[i] = {durable == now ? now : durable};
                continue;
            }
            // With nothing synced and "abc" written there are seven forms: lengths 0 to 3, and for
            // each length below 3 the full size with zeros from there on.
            for (std::size_t len = durable.size(); len <= now.size(); ++len) {
                forms[i].push_back(now.substr(0, len));
                if (len < now.size()) {
                    std::string zeroed = now;
                    for (std::size_t k = len; k < zeroed.size(); ++k) zeroed[k] = '\0';
                    forms[i].push_back(zeroed);
                }
            }
        }
        // Every combination of the forms of the files still named.
        std::vector<std::size_t> pick(d.inodes.size(), 0);
        // Files without a name cannot be opened, so varying their content would only repeat the
        // same visible disk; they stay at their first form.
        std::set<int> named;
        for (const auto& e : entries) named.insert(e.second);
        while (true) {
            Disk cut;
            for (std::size_t i = 0; i < d.inodes.size(); ++i) {
                const std::string& content = forms[i][pick[i]];
                // What was found after the cut is on the disk by definition, so the content is
                // both current and durable.
                cut.inodes.push_back({content, content});
            }
            cut.entries = cut.durableEntries = entries;
            out.push_back(std::move(cut));
            // Counts through the picks like the digits of a number: raise the first file's form,
            // and on running out reset it and carry to the next. Carrying past the last file means
            // that every combination has been made.
            std::size_t i = 0;
            for (; i < pick.size(); ++i) {
                if (!named.count(static_cast<int>(i))) continue;
                if (++pick[i] < forms[i].size()) break;
                pick[i] = 0;
            }
            if (i == pick.size()) break;
        }
    }
    return out;
}

TEST(ProgressStoreSave, SyncsTheFileBeforeTheRenameAndTheFolderAfterIt) {
    MemoryFiles files(diskWith(kOld));
    FileProgressStore store(kStore, files);
    for (const auto& [k, v] : kNew) store.setInt(k, v);
    // Drops what opening the store logged, so that index 0 below is the first operation of the
    // save.
    files.log.clear();
    store.save();
    ASSERT_TRUE(store.lastSaveOk()) << store.lastSaveError();
    std::vector<std::string> writing;
    for (const std::string& op : files.log) {
        for (const char* kind : {"create", "write", "fsync", "close tmp", "rename"})
            if (op.rfind(kind, 0) == 0) writing.push_back(op);
    }
    // Syncing the file first means the new name can never lead to half-written bytes; syncing the
    // folder last means the rename itself survives once the save has returned.
    const std::vector<std::string> expected = {"create tmp", "write tmp", "fsync tmp",
                                               "close tmp", "rename tmp progress.dat",
                                               "fsync-folder /s"};
    EXPECT_EQ(writing, expected);
    // All of it under the lock, after reading what is stored now.
    ASSERT_GE(files.log.size(), 3u);
    EXPECT_EQ(files.log[0], "open-lock");
    EXPECT_EQ(files.log[1], "lock");
    EXPECT_EQ(files.log[2], "open progress.dat");
    EXPECT_EQ(files.log[files.log.size() - 2], "unlock");
}

// Saves kNew over what `files` holds, then cuts the power after each of the
// save's operations (and before the first), in every way afterPowerCut
// allows, and reopens the store on each disk left: `check(point, saveReturned,
// cut, reopened)`. Returns how many crash points there were.
std::size_t eachPowerCutOfASave(MemoryFiles& files, const char* path,
                                const std::function<void(std::size_t, bool, const Disk&, FileProgressStore&)>& check) {
    FileProgressStore store(path, files);
    for (const auto& [k, v] : kNew) store.setInt(k, v);
    // The disk before the first operation is a crash point as well, the one with index 0.
    std::vector<Disk> points = {files.disk_};
    // Copies the disk each time, since the next operation changes it in place.
    files.afterOp = [&](const Disk& d) { points.push_back(d); };
    store.save();
    // The callback refers to the local `points`, while `files` outlives this function, so it must
    // not stay set.
    files.afterOp = nullptr;
    EXPECT_TRUE(store.lastSaveOk()) << store.lastSaveError();
    for (std::size_t p = 0; p < points.size(); ++p)
        for (const Disk& cut : afterPowerCut(points[p])) {
            MemoryFiles after(cut);
            FileProgressStore reopened(path, after);
            // Nothing after the last recorded operation changes the disk, so the last point is
            // also the disk the finished save leaves. From there the new values must survive every
            // cut.
            check(p, p + 1 == points.size(), cut, reopened);
        }
    return points.size();
}

TEST(ProgressStoreSave, APowerCutAnywhereLeavesTheOldValuesOrTheNew) {
    MemoryFiles files(diskWith(kOld));
    int loaded = 0, wrong = 0, notDurable = 0;
    const std::size_t points =
        eachPowerCutOfASave(files, kStore, [&](std::size_t p, bool saveReturned, const Disk&, FileProgressStore& reopened) {
            ++loaded;
            const Values v = valuesIn(reopened);
            if (v != kOld && v != kNew) {
                ++wrong;
                ADD_FAILURE() << "after operation " << p << " a power cut gave " << v.size()
                              << " values" << (reopened.damagedCopy().empty() ? "" : " (damaged)");
            } else if (saveReturned && v != kNew) {
                ++notDurable;
                ADD_FAILURE() << "the save had returned, but a power cut took it back";
            }
            if (!reopened.openError().empty()) ADD_FAILURE() << reopened.openError();
        });
    std::cout << "power cut: " << points << " crash points, " << loaded
              << " file states loaded, " << wrong << " wrong, " << notDurable
              << " saved but lost\n";
    RecordProperty("crash_points", static_cast<int>(points));
    RecordProperty("states_loaded", loaded);
    // Guards the test itself: if the model stopped producing torn files, the checks above would
    // pass with hardly anything tried.
    EXPECT_GT(loaded, 100);
}

// The first save, with no data folder yet: the store makes the three folders
// on the way, from the outermost in.
struct FirstSave : ::testing::Test {
    static constexpr const char* kDeepStore = "/s/a/b/c/progress.dat";
    // nameIn, stat and fsync all go by g_folder, so it has to name the deep folder before a
    // MemoryFiles is used and be put back for the tests that follow.
    FirstSave() { g_folder = "/s/a/b/c"; }
    ~FirstSave() override { g_folder = kFolder; }
};

TEST_F(FirstSave, EachFolderMadeIsSyncedIntoItsParentBeforeAnythingGoesInIt) {
    MemoryFiles files;
    FileProgressStore store(kDeepStore, files);
    for (const auto& [k, v] : kNew) store.setInt(k, v);
    files.log.clear();
    store.save();
    ASSERT_TRUE(store.lastSaveOk()) << store.lastSaveError();
    std::vector<std::string> folders;
    for (const std::string& op : files.log)
        if (op.rfind("mkdir", 0) == 0 || op.rfind("fsync-folder", 0) == 0 || op.rfind("rename", 0) == 0)
            folders.push_back(op);
    // Each parent is synced before the next level is made, so a folder that survives always has
    // its way there intact. The rename comes only after all three levels are settled.
    const std::vector<std::string> expected = {
        "mkdir /s/a",           "fsync-folder /s",        "mkdir /s/a/b", "fsync-folder /s/a",
        "mkdir /s/a/b/c",       "fsync-folder /s/a/b",    "rename tmp progress.dat",
        "fsync-folder /s/a/b/c"};
    EXPECT_EQ(folders, expected);
}

TEST_F(FirstSave, APowerCutAnywhereLeavesNothingOrTheNewValuesAndNothingOnceItReturned) {
    MemoryFiles files;
    int loaded = 0, lost = 0;
    const std::size_t points = eachPowerCutOfASave(
        files, kDeepStore, [&](std::size_t p, bool saveReturned, const Disk& cut, FileProgressStore& reopened) {
            ++loaded;
            const Values v = valuesIn(reopened);
            // With no older file, a cut may leave an empty store, but never part of the new
            // values.
            if (v != Values{} && v != kNew)
                ADD_FAILURE() << "after operation " << p << " a power cut gave " << v.size() << " values";
            if (saveReturned && v != kNew) {
                ++lost;
                std::string kept;
                for (const auto& m : cut.made) kept += " " + m.path;
                ADD_FAILURE() << "the first save had returned, but a power cut took it back (folders left:"
                              << kept << ")";
            }
        });
    std::cout << "first save: " << points << " crash points, " << loaded << " disk states, " << lost
              << " saved but lost\n";
    EXPECT_GT(loaded, 20);
}

TEST(ProgressStoreSave, AFailingOperationKeepsTheOldFileAndTheFailureIsSeen) {
    // Each entry is a prefix of a logged operation. The last two come after the rename and the
    // others before it or at it, which decides below which values the disk must hold.
    const char* ops[] = {"open-lock", "lock",     "open progress.dat", "create tmp", "write tmp",
                         "fsync tmp", "close tmp", "rename",           "open-folder", "fsync-folder"};
    const int errors[] = {ENOSPC, EIO, EACCES};
    int cases = 0;
    for (const char* op : ops) {
        for (const int error : errors) {
            SCOPED_TRACE(std::string(op) + ": " + std::strerror(error));
            MemoryFiles files(diskWith(kOld));
            FileProgressStore store(kStore, files);
            for (const auto& [k, v] : kNew) store.setInt(k, v);
            files.failOp = op;
            files.failErrno = error;
            store.save();
            // Fault injection clears `failOp` when it fires; if it is still set, the save never
            // made that call and the case would have tested nothing.
            ASSERT_TRUE(files.failOp.empty()) << "the save never came to " << op;
            ++cases;
            EXPECT_FALSE(store.lastSaveOk());
            EXPECT_NE(store.lastSaveError().find(std::strerror(error)), std::string::npos)
                << store.lastSaveError();
            EXPECT_EQ(valuesIn(store), kNew) << "the values stay in memory";

            // Once the new file is in place only its durability is in doubt.
            const bool renamed = std::string(op).find("folder") != std::string::npos;
            FileProgressStore onDisk(kStore, files);
            // A failing folder step leaves the new file already in place, so a reopen reads kNew
            // although the save reported failure. In the other cases the old file was never
            // replaced.
            EXPECT_EQ(valuesIn(onDisk), renamed ? kNew : kOld);
            for (const auto& e : files.disk_.entries)
                EXPECT_EQ(e.first.find(".tmp-"), std::string::npos) << "left " << e.first;

            // The next save tries again.
            store.save();
            EXPECT_TRUE(store.lastSaveOk()) << store.lastSaveError();
            EXPECT_EQ(valuesIn(FileProgressStore(kStore, files)), kNew);
        }
    }
    EXPECT_EQ(cases, 30);
}

TEST(ProgressStoreSave, AFileThatCannotBeReadAtStartIsNotDamage) {
    for (const int error : {EACCES, EIO}) {
        MemoryFiles files(diskWith(kOld));
        // Set before the store is constructed, because the constructor is what reads the file.
        files.failOp = "open progress.dat";
        files.failErrno = error;
        FileProgressStore store(kStore, files);
        EXPECT_NE(store.openError().find(std::strerror(error)), std::string::npos);
        EXPECT_TRUE(store.damagedCopy().empty());
        store.setInt("DAYS", 4);
        // The store does not know what the file holds, so saving its one value would wipe out the
        // stored ones. The failure was injected only once, so the refusal has to come from the
        // store remembering it.
        store.save();
        EXPECT_FALSE(store.lastSaveOk()) << "a store that could not be read saves nothing over it";
        EXPECT_EQ(valuesIn(FileProgressStore(kStore, files)), kOld);
    }
}

}  // namespace
}  // namespace engine

#pragma once
// The progress store: integers under string keys that outlive the process.
//
// Three operations only: getInt (with the caller's default), setInt and save.
// A set value is visible to getInt at once and durable from the next save.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class ProgressStore {
public:
    virtual ~ProgressStore() = default;
    virtual std::int32_t getInt(const std::string& key, std::int32_t defaultValue) const = 0;
    virtual void setInt(const std::string& key, std::int32_t value) = 0;
    virtual void save() = 0;
    // Why the last save did not reach the disk; empty when it did.
    virtual std::string lastSaveError() const { return {}; }
    // Whether the last save is still to be carried out (it waits its turn
    // behind another instance of the game): lastSaveError() does not tell of
    // it yet, and the store reports its outcome once it is carried out.
    virtual bool saveDeferred() const { return false; }
};

// Keeps values in memory only; for tests and tools.
class MemoryProgressStore final : public ProgressStore {
public:
    std::int32_t getInt(const std::string& key, std::int32_t defaultValue) const override;
    void setInt(const std::string& key, std::int32_t value) override;
    void save() override { ++saves_; }

    int saveCount() const { return saves_; }
    const std::map<std::string, std::int32_t>& values() const { return values_; }

private:
    std::map<std::string, std::int32_t> values_;
    int saves_ = 0;
};

// How a save combines a value with the one another instance saved meanwhile.
enum class MergeRule {
    kLastSaved,  // a choice: the value this instance set, else the stored one
    kHighest,    // only grows: the higher of the two
    kUnion,      // a set of bits that only grows: both together
};
using MergeRules = std::function<MergeRule(const std::string& key)>;

// The values a key may hold. A stored value outside lowest..highest (a file
// edited by hand, written by another build or by a fault) is of no use: it
// reads as the default.
struct ValueRange {
    std::int32_t defaultValue, lowest, highest;
};
// None: any value will do.
using ValueRules = std::function<std::optional<ValueRange>(const std::string& key)>;

class StoreFiles;

// File-backed store. Keys and values are obscured and checksummed. A save
// takes an advisory lock (a lock file beside the store), reads what is stored
// now, merges it with this instance's values, writes a temporary file, syncs
// it, renames it over the old file, syncs the folder and lets go of the lock:
// a crash or a power cut leaves either the old or the new values, and two
// instances on one store never take back what the other saved.
//
// A regular file that was read whole and fails its checks is damaged: it
// reads as empty (every key gives its default) and is kept aside under another
// name, never deleted. Anything else at the path (a folder, a device, a file
// that cannot be read) is left untouched and reported by openError().
class FileProgressStore final : public ProgressStore {
public:
    // Reads the file at `path` if it exists. Never throws. A symbolic link is
    // followed: saves go where it points.
    explicit FileProgressStore(std::filesystem::path path);
    FileProgressStore(std::filesystem::path path, StoreFiles& files);

    std::int32_t getInt(const std::string& key, std::int32_t defaultValue) const override;
    void setInt(const std::string& key, std::int32_t value) override;
    void save() override;
    std::string lastSaveError() const override { return lastSaveError_; }

    // How each key merges with a stored value; kLastSaved for every key by default.
    void setMergeRules(MergeRules rules) { rules_ = std::move(rules); }
    // What each key may hold. A stored value outside its key's range reads
    // as the default and is logged once (when it is first read, so the log
    // is there to take it); the next save writes the default in its place,
    // also over what it reads from the file to merge with, so that a set of
    // bits merged as a union is healed, not kept bad for good.
    void setValueRules(ValueRules rules) { ranges_ = std::move(rules); }
    // Reads the file and takes up what other instances saved as a save would,
    // without writing: a value that only grows takes the stored one where that
    // is higher or holds more bits; a choice stays this instance's own. What
    // was set here and not yet saved is still saved by the next save.
    void takeUpStored();

    // The path as given, and the file saves replace (the link's target).
    const std::filesystem::path& path() const { return path_; }
    const std::filesystem::path& filePath() const { return file_; }
    // Non-empty when the path holds something that is no progress file or
    // cannot be read: the store must not be used (saves refuse), and the app
    // says this line and stops.
    const std::string& openError() const { return openError_; }
    // Where a damaged file found at open was moved, or empty.
    const std::filesystem::path& damagedCopy() const { return damagedCopy_; }
    // Whether the last save reached the disk.
    bool lastSaveOk() const { return lastSaveError_.empty(); }
    // Whether values were set since the last save that reached the disk.
    bool hasUnsaved() const { return !changed_.empty(); }

    // The default location: $XDG_DATA_HOME/lumitera/progress.dat when that is
    // an absolute path, else $HOME/.local/share/lumitera/progress.dat, else
    // (HOME unset or empty) the same under the home folder that the user
    // database gives the user; empty when it gives none. `from`, when given,
    // says which of these it is.
    static std::filesystem::path defaultPath(std::string* from = nullptr);

    // A store file whose payload (in the clear: the entry count and the
    // entries) is `plain`, obscured and checksummed with the build's key, so
    // that the fuzz target reaches the entry reader with any payload at all.
    static std::vector<std::uint8_t> sealPayload(const std::vector<std::uint8_t>& plain,
                                                 std::uint64_t nonce);

private:
    // Lets tests write a file under another key, as an older build would.
    friend class FileProgressStoreTestPeer;
    FileProgressStore(std::filesystem::path path, std::string_view key, StoreFiles& files);

    enum class Stored { kMissing, kRead, kDamaged, kFailed };
    // Reads the store file into `out`; on kFailed, `error` says why.
    Stored readStored(std::map<std::string, std::int32_t>& out, std::string& error);
    void load();
    bool moveDamagedAside(std::string& error);
    void removeLeftoverTemps();
    std::string writeFile();
    std::string saveLocked();
    std::string makeFolders(const std::string& dir);
    std::string syncFolder(const std::string& dir);
    MergeRule ruleOf(const std::string& key) const;
    // Whether the value is outside its key's range, logged the first time.
    bool unsound(const std::string& key, std::int32_t value, std::int32_t& defaultValue) const;
    // Replaces what `values` holds outside its key's range with the default.
    void makeSound(std::map<std::string, std::int32_t>& values) const;

    StoreFiles& files_;
    std::filesystem::path path_;
    std::filesystem::path file_;
    std::uint64_t streamKey_ = 0;
    std::uint64_t checkKey_ = 0;
    std::filesystem::path damagedCopy_;
    std::string openError_;
    std::map<std::string, std::int32_t> values_;
    // Keys set since the last save that reached the disk.
    std::set<std::string> changed_;
    MergeRules rules_;
    ValueRules ranges_;
    mutable std::set<std::pair<std::string, std::int32_t>> toldUnsound_;
    std::string lastSaveError_;
};

}  // namespace engine

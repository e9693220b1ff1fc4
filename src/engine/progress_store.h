#pragma once
// The progress store: integers under string keys that outlive the process.
//
// Three operations only: getInt (with the caller's default), setInt and save.
// A set value is visible to getInt at once and durable from the next save.

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <string_view>

namespace engine {

class ProgressStore {
public:
    virtual ~ProgressStore() = default;
    virtual std::int32_t getInt(const std::string& key, std::int32_t defaultValue) const = 0;
    virtual void setInt(const std::string& key, std::int32_t value) = 0;
    virtual void save() = 0;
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

// File-backed store. Keys and values are obscured and checksummed; a save
// writes a temporary file beside the real one, flushes it and renames it over
// the old file, so a crash leaves either the old or the new values. A damaged
// or unreadable file reads as empty (every key gives its default) and is kept
// aside under another name, never deleted.
class FileProgressStore final : public ProgressStore {
public:
    // Reads the file at `path` if it exists. Never throws.
    explicit FileProgressStore(std::filesystem::path path);

    std::int32_t getInt(const std::string& key, std::int32_t defaultValue) const override;
    void setInt(const std::string& key, std::int32_t value) override;
    void save() override;

    const std::filesystem::path& path() const { return path_; }
    // Where a damaged file found at open was moved, or empty.
    const std::filesystem::path& damagedCopy() const { return damagedCopy_; }
    // Whether the last save reached the disk.
    bool lastSaveOk() const { return lastSaveOk_; }

    // The default location: $XDG_DATA_HOME/lumitera/progress.dat when that is
    // an absolute path, else ~/.local/share/lumitera/progress.dat, else (no
    // HOME either) ./lumitera/progress.dat.
    static std::filesystem::path defaultPath();

private:
    // Lets tests write a file under another key, as an older build would.
    friend class FileProgressStoreTestPeer;
    FileProgressStore(std::filesystem::path path, std::string_view key);

    void load();
    bool moveDamagedAside();
    void removeLeftoverTemps() const;
    bool writeFile();

    std::filesystem::path path_;
    std::uint64_t streamKey_ = 0;
    std::uint64_t checkKey_ = 0;
    std::filesystem::path damagedCopy_;
    std::map<std::string, std::int32_t> values_;
    bool lastSaveOk_ = true;
    // A damaged file is still in place because moving it aside failed; no save
    // may replace it until it has been moved.
    bool damagedInPlace_ = false;
};

}  // namespace engine

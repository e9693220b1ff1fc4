#pragma once
// The progress store in the browser's storage, in the desktop's file format:
// the bytes are those of a progress file (obscured and checksummed by the
// engine's own file store, which runs on a file in memory), kept as text
// under one of two keys.
//
// An entry is "GENERATION:BASE64:CHECK" (CHECK: a hash of the two before it).
// A save writes the slot that does not hold the newest intact entry, with the
// next generation, so the newest intact entry survives a save that is cut
// off. At start the newer intact slot wins; a damaged entry is moved under
// PREFIX.damaged-YYYYMMDD-HHMMSS and never deleted; with no intact entry every
// key gives its default.
//
// Tabs of the game in one browser share the two slots. A save reads the
// newest intact entry again, whichever tab wrote it, and the engine's file
// store merges it with this tab's values by the merge rules, as two desktop
// instances merge their files; the merged bytes go to the other slot. Where
// the page has a lock between tabs the save waits for it (the page calls
// saveWaiting() inside the lock); a page that is closed before the lock came
// saves at once without it. Another tab's entry is taken up when the page
// hears of it (storageChanged()): what only grows is seen here at once.
//
// A save the browser refuses (its storage full, blocked for the site, or not
// there at all) is reported as the desktop's failed save is: lastSaveError()
// says why, the listener hears of it, and every value set since the last
// save that reached the storage stays this tab's own, written by the next
// save that does.

#include <cstdint>
#include <functional>
#include <set>
#include <filesystem>
#include <memory>
#include <string>

#include "engine/progress_store.h"

namespace frontends::web {

class WebProgressStore final : public engine::ProgressStore {
public:
    // Reads both slots (PREFIX.0 and PREFIX.1). Never throws. `rules` says
    // how each key merges with another tab's; `folder` is where the engine's
    // file store keeps its file (the module's memory file system).
    explicit WebProgressStore(std::string prefix, engine::MergeRules rules = {},
                              std::filesystem::path folder = "/lumitera-store");
    ~WebProgressStore() override;

    std::int32_t getInt(const std::string& key, std::int32_t defaultValue) const override;
    void setInt(const std::string& key, std::int32_t value) override;
    // Asks the page for the lock PREFIX between tabs and saves once it is
    // held; saves at once where the page has no such lock. Saves asked for
    // while one waits are one save.
    void save() override;
    std::string lastSaveError() const override { return lastSaveError_; }
    bool saveDeferred() const override { return waiting_; }
    // Told after every save carried out, with whether it had waited for the
    // lock (a save that waited is reported by no one else).
    void setSaveListener(std::function<void(bool waited)> listener) { listener_ = std::move(listener); }
    // Carries out the save that waits for the lock: the page calls it inside
    // the lock, and without the lock when the page is hidden or closed first.
    void saveWaiting();
    bool saveIsWaiting() const { return waiting_; }
    // Another tab wrote `key` of the page's storage; a slot's entry is read
    // and what only grows is taken up.
    void storageChanged(const std::string& key);

    // What each key may hold (engine::FileProgressStore::setValueRules).
    void setValueRules(engine::ValueRules rules);
    // Keys under which damaged entries found at start were kept, or empty.
    const std::string& keptAside() const { return keptAside_; }
    // Whether a damaged entry was found at start (kept aside or not).
    bool foundDamaged() const { return foundDamaged_; }
    std::uint64_t generation() const { return generation_; }
    bool lastSaveOk() const { return lastSaveError_.empty(); }

    // ---- the entry format, for tests ----
    static std::string encodeEntry(std::uint64_t generation, const std::string& fileBytes);
    // False when the text is no intact entry.
    static bool decodeEntry(const std::string& text, std::uint64_t& generation,
                            std::string& fileBytes);

private:
    std::string slotKey(int slot) const { return prefix_ + "." + std::to_string(slot); }
    // Reads both slots again: the newest intact entry (its slot, generation
    // and text). With `keepDamaged` a damaged entry is kept aside, or its
    // slot marked not to be written; without, it is only passed over.
    void readSlots(bool keepDamaged);
    // Gives the file store's file the newest entry's bytes (none: no file).
    bool placeNewest();
    void saveNow();
    std::string writeEntry();

    std::string prefix_;
    std::filesystem::path folder_;
    std::unique_ptr<engine::FileProgressStore> file_;
    std::uint64_t generation_ = 0;
    int newest_ = -1;  // slot of the newest intact entry
    std::string newestText_;
    std::string newestBytes_;
    // The entry whose bytes the file store's file holds now.
    std::string placedText_;
    // The intact entry last read from each slot, and its generation.
    std::string known_[2];
    std::uint64_t knownGeneration_[2] = {0, 0};
    std::string keptAside_;
    bool keepSlot_[2] = {false, false};  // a damaged entry that could not be kept aside
    std::string lastSaveError_;
    bool waiting_ = false;
    bool foundDamaged_ = false;
    // Keys set since the last save that reached the storage.
    std::set<std::string> unsaved_;
    std::function<void(bool)> listener_;
};

}  // namespace frontends::web

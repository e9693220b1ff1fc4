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

#include <cstdint>
#include <memory>
#include <string>

#include "engine/progress_store.h"

namespace frontends::web {

class WebProgressStore final : public engine::ProgressStore {
public:
    // Reads both slots (PREFIX.0 and PREFIX.1). Never throws.
    explicit WebProgressStore(std::string prefix);
    ~WebProgressStore() override;

    std::int32_t getInt(const std::string& key, std::int32_t defaultValue) const override;
    void setInt(const std::string& key, std::int32_t value) override;
    void save() override;

    // Keys under which damaged entries found at start were kept, or empty.
    const std::string& keptAside() const { return keptAside_; }
    std::uint64_t generation() const { return generation_; }
    bool lastSaveOk() const { return lastSaveOk_; }

    // ---- the entry format, for tests ----
    static std::string encodeEntry(std::uint64_t generation, const std::string& fileBytes);
    // False when the text is no intact entry.
    static bool decodeEntry(const std::string& text, std::uint64_t& generation,
                            std::string& fileBytes);

private:
    std::string slotKey(int slot) const { return prefix_ + "." + std::to_string(slot); }

    std::string prefix_;
    std::unique_ptr<engine::FileProgressStore> file_;
    std::uint64_t generation_ = 0;
    int newest_ = -1;  // slot of the newest intact entry
    std::string keptAside_;
    bool keepSlot_[2] = {false, false};  // a damaged entry that could not be kept aside
    bool lastSaveOk_ = true;
};

}  // namespace frontends::web

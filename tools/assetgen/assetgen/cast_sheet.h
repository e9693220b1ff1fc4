#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "assetgen/slot_entries.h"

namespace assetgen {

// The picture and sound slot sheet, read and checked in one pass: every fault is
// reported as "file:line: what is wrong", and a sheet with faults yields nothing.
class CastSheet {
  public:
    static std::optional<CastSheet> load(const std::filesystem::path& file,
                                         std::vector<std::string>& faults);
    // `label` names the text in fault messages.
    static std::optional<CastSheet> parse(std::string_view text, const std::string& label,
                                          std::vector<std::string>& faults);

    const std::vector<BackgroundEntry>& backgrounds() const { return backgrounds_; }
    const std::vector<FigureEntry>& figures() const { return figures_; }
    const std::vector<EffectEntry>& effects() const { return effects_; }
    const std::vector<MusicEntry>& music() const { return music_; }
    const std::vector<SoundEntry>& sounds() const { return sounds_; }

  private:
    std::vector<BackgroundEntry> backgrounds_;
    std::vector<FigureEntry> figures_;
    std::vector<EffectEntry> effects_;
    std::vector<MusicEntry> music_;
    std::vector<SoundEntry> sounds_;
};

}  // namespace assetgen

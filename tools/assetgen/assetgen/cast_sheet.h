#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "assetgen/slot_specs.h"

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

    const std::vector<BackgroundSpec>& backgrounds() const { return backgrounds_; }
    const std::vector<FigureSpec>& figures() const { return figures_; }
    const std::vector<EffectSpec>& effects() const { return effects_; }
    const std::vector<MusicSpec>& music() const { return music_; }
    const std::vector<SoundSpec>& sounds() const { return sounds_; }

  private:
    std::vector<BackgroundSpec> backgrounds_;
    std::vector<FigureSpec> figures_;
    std::vector<EffectSpec> effects_;
    std::vector<MusicSpec> music_;
    std::vector<SoundSpec> sounds_;
};

}  // namespace assetgen

#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "assetgen/cast_sheet.h"

namespace assetgen {

struct AssetJob {
    std::string name;  // the slot name the front-end asks for
    std::string file;  // name plus extension
    // Makes the asset and writes it into the folder; false and a reason on failure.
    std::function<bool(const std::filesystem::path& folder, std::string& error)> make;
};

// Every file the game needs, from the cast sheet plus the fixed interface pieces, slowest
// first so that parallel workers finish together.
class AssetPlan {
  public:
    static std::vector<AssetJob> jobsFor(const CastSheet& sheet);
};

}  // namespace assetgen

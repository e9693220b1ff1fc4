#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "assetgen/asset_plan.h"

namespace assetgen {

// Runs jobs on a few worker threads, each taking the next job not yet started.
class JobRunner {
  public:
    struct Result {
        int written = 0;
        std::vector<std::string> failures;  // "file: what went wrong", in job order
    };

    static Result run(const std::vector<AssetJob>& jobs, const std::filesystem::path& folder,
                      int threads);
};

}  // namespace assetgen

/*
 * Makes a list of asset jobs in parallel and reports the outcome. Workers draw job numbers from
 * one shared counter and write only to their own job's slots, so no lock is needed, and the slots
 * are read once the pool has joined.
 */
#include "assetgen/job_runner.h"

#include <algorithm>
#include <atomic>
#include <thread>

namespace assetgen {

JobRunner::Result JobRunner::run(const std::vector<AssetJob>& jobs,
                                 const std::filesystem::path& folder, int threads) {
    std::vector<std::string> errors(jobs.size());
    // Chars, since a vector of bool packs neighbours together and parallel writes would race.
    std::vector<char> ok(jobs.size(), 0);
    std::atomic<std::size_t> next{0};
    auto worker = [&] {
        for (std::size_t i = next++; i < jobs.size(); i = next++) {
            std::string error;
            if (jobs[i].make(folder, error))
                ok[i] = 1;
            else
                errors[i] = (folder / jobs[i].file).string() + ": " + error;
        }
    };
    const int n = std::clamp(threads, 1, std::max(1, static_cast<int>(jobs.size())));
    std::vector<std::thread> pool;
    for (int t = 1; t < n; ++t) pool.emplace_back(worker);
    worker();
    for (std::thread& t : pool) t.join();
    Result r;
    for (std::size_t i = 0; i < jobs.size(); ++i) {
        if (ok[i])
            ++r.written;
        else
            r.failures.push_back(errors[i]);
    }
    return r;
}

}  // namespace assetgen

// lumitera-assetgen: makes every picture, music loop and sound effect of the game from the
// cast sheet, at build time, so the repository holds no large binaries.

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "assetgen/asset_plan.h"
#include "assetgen/cast_sheet.h"
#include "assetgen/command_line.h"
#include "assetgen/icon_painter.h"
#include "assetgen/job_runner.h"
#include "assetgen/loop_levels.h"
#include "assetgen/music_composer.h"

namespace {

// Composes every piece of music, `threads` at a time, and prints its levels as a table.
int reportMusicLevels(const assetgen::CastSheet& sheet, int threads) {
    using namespace assetgen;
    const std::vector<MusicEntry>& music = sheet.music();
    // Sized before the threads start, so each one writes only to the elements whose indices it
    // draws and the vector never reallocates; no lock is needed, and the table keeps the cast
    // sheet's order whichever piece finishes first.
    std::vector<LoopLevels> levels(music.size());
    std::atomic<std::size_t> next{0};
    std::vector<std::thread> pool;
    for (int t = 0; t < threads; ++t)
        pool.emplace_back([&] {
            // The atomic increment hands each index to exactly one thread, and a thread stops at
            // its first index past the end. With 3 pieces and 2 threads, the indices 0 to 2 are
            // composed, 3 and 4 end the two loops, and the counter finishes at 5.
            for (std::size_t i = next++; i < music.size(); i = next++)
                levels[i] = LoopLevels::of(MusicComposer::compose(music[i]));
        });
    // The threads hold references to this function's locals, and the table below reads their
    // results, so all of them must finish first.
    for (std::thread& t : pool) t.join();
    std::puts("| slot | title | tempo (bpm) | length (s) | loudness (dB RMS) | peak (dBFS) | "
              "loop seam (dB) |");
    std::puts("|---|---|---|---|---|---|---|");
    bool seamsHold = true;
    for (std::size_t i = 0; i < music.size(); ++i) {
        const MusicEntry& m = music[i];
        const LoopLevels& l = levels[i];
        // One seam outside the tolerance, in either direction, makes the exit status 1, but the
        // remaining rows are still printed.
        seamsHold = seamsHold && std::abs(l.seamDb()) <= LoopLevels::kSeamToleranceDb;
        std::printf("| %s | %s | %.0f | %.1f | %.1f | %.1f | %+.1f |\n", m.slot.c_str(),
                    m.title.c_str(), static_cast<double>(m.bpm), MusicComposer::formOf(m).seconds,
                    l.loudnessDb, l.peakDb, l.seamDb());
    }
    return seamsHold ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    using namespace assetgen;
    std::vector<std::string> args(argv + 1, argv + argc);
    if (args.size() == 1 && (args[0] == "--help" || args[0] == "-h")) {
        std::fputs(CommandLine::usage(), stdout);
        return 0;
    }
    if (args.size() == 1 && args[0] == "--version") {
        std::puts("lumitera-assetgen " LUMITERA_VERSION);
        return 0;
    }
    std::string error;
    const auto cl = CommandLine::parse(args, error);
    if (!cl) {
        std::fprintf(stderr, "lumitera-assetgen: %s; see lumitera-assetgen --help\n",
                     error.c_str());
        // Status 2 means the arguments or the cast sheet were rejected; status 1 means the work
        // itself failed.
        return 2;
    }
    if (!cl->icons.empty()) {
        if (!IconPainter::writeTheme(cl->icons, "lumitera", error)) {
            std::fprintf(stderr, "lumitera-assetgen: %s\n", error.c_str());
            return 1;
        }
        // Without a cast sheet the icons were the whole job; with one, the run goes on to the
        // assets.
        if (cl->cast.empty()) return 0;
    }
    const auto started = std::chrono::steady_clock::now();
    std::vector<std::string> faults;
    const auto sheet = CastSheet::load(cl->cast, faults);
    if (!sheet) {
        for (const std::string& f : faults) std::fprintf(stderr, "%s\n", f.c_str());
        std::fprintf(stderr, "lumitera-assetgen: %zu fault(s) in the cast sheet; nothing written\n",
                     faults.size());
        return 2;
    }
    // A job count of zero or less picks one thread per hardware thread. The library may report 0
    // when it cannot tell, hence the floor of 1.
    const int threads = cl->jobs > 0
                            ? cl->jobs
                            : std::max(1, static_cast<int>(std::thread::hardware_concurrency()));
    // Returns before the output folder is created, since the report only prints.
    if (cl->musicLevels) return reportMusicLevels(*sheet, threads);
    std::error_code ec;
    std::filesystem::create_directories(cl->out, ec);
    // A folder that already exists is not an error here.
    if (ec) {
        std::fprintf(stderr, "%s: cannot create the folder: %s\n", cl->out.string().c_str(),
                     ec.message().c_str());
        return 1;
    }
    const std::vector<AssetJob> jobs = AssetPlan::jobsFor(*sheet);
    const JobRunner::Result result = JobRunner::run(jobs, cl->out, threads);
    for (const std::string& f : result.failures) std::fprintf(stderr, "%s\n", f.c_str());
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    std::printf("lumitera-assetgen: %d files in %.1f s (%d threads) into %s\n", result.written,
                seconds, threads, cl->out.string().c_str());
    // Failed jobs are listed and the summary still printed; a single failure is enough for status
    // 1.
    return result.failures.empty() ? 0 : 1;
}

// lumitera-assetgen: makes every picture, music loop and sound effect of the game from the
// cast sheet, at build time, so the repository holds no large binaries.

#include <chrono>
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

// Returns 2 for bad arguments or a faulty cast sheet, and 1 when icons, the output folder or any
// asset fails.
int main(int argc, char** argv) {
    using namespace assetgen;
    std::vector<std::string> args(argv + 1, argv + argc);
    if (args.size() == 1 && (args[0] == "--help" || args[0] == "-h")) {
        std::fputs(CommandLine::usage(), stdout);
        return 0;
    }
    if (args.size() == 1 && args[0] == "--version") {
        // The version macro must be a string literal, since it is joined to the text at compile
        // time.
        std::puts("lumitera-assetgen " LUMITERA_VERSION);
        return 0;
    }
    std::string error;
    const auto cl = CommandLine::parse(args, error);
    if (!cl) {
        std::fprintf(stderr, "lumitera-assetgen: %s; see lumitera-assetgen --help\n",
                     error.c_str());
        return 2;
    }
    // Icons don't depend on the cast sheet, so they are written first and can be asked for alone;
    // with a cast given too, the run goes on to the assets.
    if (!cl->icons.empty()) {
        if (!IconPainter::writeTheme(cl->icons, "lumitera", error)) {
            std::fprintf(stderr, "lumitera-assetgen: %s\n", error.c_str());
            return 1;
        }
        if (cl->cast.empty()) return 0;
    }
    const auto started = std::chrono::steady_clock::now();
    std::vector<std::string> faults;
    // Loaded before the output folder is made, so a faulty sheet doesn't leave a new folder
    // behind.
    const auto sheet = CastSheet::load(cl->cast, faults);
    if (!sheet) {
        for (const std::string& f : faults) std::fprintf(stderr, "%s\n", f.c_str());
        std::fprintf(stderr, "lumitera-assetgen: %zu fault(s) in the cast sheet; nothing written\n",
                     faults.size());
        return 2;
    }
    std::error_code ec;
    // With an error code this overload reports failure through ec instead of throwing, and a
    // folder that already exists is no error.
    std::filesystem::create_directories(cl->out, ec);
    if (ec) {
        std::fprintf(stderr, "%s: cannot create the folder: %s\n", cl->out.string().c_str(),
                     ec.message().c_str());
        return 1;
    }
    // hardware_concurrency may return 0 when the count is unknown, hence the minimum of one
    // thread.
    const int threads = cl->jobs > 0
                            ? cl->jobs
                            : std::max(1, static_cast<int>(std::thread::hardware_concurrency()));
    const std::vector<AssetJob> jobs = AssetPlan::jobsFor(*sheet);
    const JobRunner::Result result = JobRunner::run(jobs, cl->out, threads);
    // Failures are collected during the run and printed afterwards; the summary still follows, and
    // only the exit code tells a partial run from a full one.
    for (const std::string& f : result.failures) std::fprintf(stderr, "%s\n", f.c_str());
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    std::printf("lumitera-assetgen: %d files in %.1f s (%d threads) into %s\n", result.written,
                seconds, threads, cl->out.string().c_str());
    return result.failures.empty() ? 0 : 1;
}

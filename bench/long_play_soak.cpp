// A long play of the whole game in this process, headless: page after page of
// every day's story (1e6 pages by default) over an hour of frame time, the
// ads stand-in's interstitial shown at checkpoints and closed by its timer,
// and the progress saved to a file. Prints the process's memory, open
// descriptors and threads at the start and at the end, and where the frame
// clock stands against where it should.
//
// Usage: long_play_soak [--pages N] [--frame-time SECONDS] [--start-days D]
//   --start-days starts the frame clock as after D days of play.
#include <dirent.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/engine.h"
#include "engine/progress_store.h"
#include "frontends/headless/headless_platform.h"
#include "screens/game_components.h"
#include "services/ads_stand_in.h"
#include "services/notification_stand_in.h"
#include "services/phone_services.h"
#include "story/checks/story_loader.h"
#include "story/model/all_novel.h"
#include "story/state/main_state.h"
#include "story/state/progress.h"

namespace {

long entriesIn(const char* dir) {
    long n = 0;
    if (DIR* d = opendir(dir)) {
        while (const dirent* e = readdir(d)) n += e->d_name[0] != '.';
        closedir(d);
    }
    return n;
}

std::string statusField(const std::string& name) {
    std::ifstream in("/proc/self/status");
    for (std::string line; std::getline(in, line);)
        if (line.rfind(name + ":", 0) == 0) return line.substr(name.size() + 1);
    return "?";
}

void report(const char* when, const engine::Engine& e, long pages) {
    std::string rss = statusField("VmRSS"), peak = statusField("VmHWM");
    rss.erase(0, rss.find_first_not_of(" \t"));
    peak.erase(0, peak.find_first_not_of(" \t"));
    // The descriptor opendir() holds while counting is not counted.
    std::printf("%-5s pages %9ld  clock %.6f s  frame %llu  rss %s  peak %s  fds %ld  threads %ld\n", when, pages,
                e.time(), static_cast<unsigned long long>(e.frameCount()), rss.c_str(), peak.c_str(),
                entriesIn("/proc/self/fd") - 1, entriesIn("/proc/self/task"));
    std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
    long pages = 1'000'000;
    double frameTime = 3600.0, startDays = 0.0;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string a = argv[i];
        if (a == "--pages") pages = std::atol(argv[i + 1]);
        else if (a == "--frame-time") frameTime = std::atof(argv[i + 1]);
        else if (a == "--start-days") startDays = std::atof(argv[i + 1]);
        else {
            std::fprintf(stderr, "usage: long_play_soak [--pages N] [--frame-time S] [--start-days D]\n");
            return 2;
        }
    }
    // After every page a frame; after every 1000th, 300 more frames, so that
    // its timers run out, its fades finish and a checkpoint's ad comes and goes.
    constexpr long kEvery = 1000, kLinger = 300;
    const long frames = pages + pages / kEvery * kLinger;
    const float dt = static_cast<float>(frameTime / static_cast<double>(frames));

    auto loaded = story::loadStory(std::filesystem::path(LUMITERA_DATA_DIR));
    if (!loaded.story) return 1;
    story::AllNovel::build(std::move(*loaded.story));
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("lumitera-soak-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);

    engine::NullTrace trace;
    frontends::headless::HeadlessPlatform platform{trace};
    engine::FileProgressStore store(dir / "progress.dat");
    store.setMergeRules(&story::Progress::mergeRule);
    store.setValueRules(&story::Progress::valueRange);
    std::string error;
    auto ads = std::make_unique<services::AdsStandIn>(
        *services::AdsSettings::parse("latency=0.5,close=0.5", error), engine::DisplayMetrics{}, trace);
    services::NotificationStandIn notify(dir, trace);
    services::phone().setAds(ads.get());
    services::phone().setNotifications(&notify);
    {
        screens::PlayState game;
        engine::Engine engine{platform, store, trace, 1};
        const engine::Ticks start = engine::ticksOf(startDays * 86400.0);
        engine.startClockAt(start);
        ads->advance(start);
        engine.addFrameStartHook([&] { ads->advance(engine.ticks()); });
        screens::registerGameComponents(engine.registry(), game);
        engine.layouts().loadDirectory(LUMITERA_DATA_DIR "/layouts", engine.registry());
        engine.boot("StartAdmob");
        engine.frame(dt);
        report("start", engine, 0);

        const auto wall = std::chrono::steady_clock::now();
        int day = 1;
        std::int32_t line = 0;
        for (long p = 1; p <= pages; ++p) {
            const auto lines = static_cast<std::int32_t>(story::AllNovel::story().day(day).size());
            if (line >= lines) {
                line = 0;
                day = day % story::AllNovel::dayCount() + 1;
                store.setInt(story::Progress::kNowDays, day);
                store.save();
            }
            game.story.main.I = line++;
            engine.loadScreen("Main");
            engine.frame(dt);
            engine.idle();
            if (p % kEvery == 0)
                for (long k = 0; k < kLinger; ++k) {
                    engine.frame(dt);
                    engine.idle();
                }
            if (p % (pages / 10 > 0 ? pages / 10 : 1) == 0) report("...", engine, p);
        }
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - wall).count();
        report("end", engine, pages);
        // Every frame's step, added up without rounding.
        const double expected = startDays * 86400.0 +
                                static_cast<double>(engine.frameCount()) * engine::secondsOf(engine::ticksOf(dt));
        std::printf("clock %.6f s, expected %.6f s (difference %.3g s); %.1f s of wall time, %.1f us a page\n",
                    engine.time(), expected, engine.time() - expected, seconds,
                    seconds * 1e6 / static_cast<double>(pages));
    }
    services::phone().clear();
    ads.reset();
    std::filesystem::remove_all(dir);
    return 0;
}

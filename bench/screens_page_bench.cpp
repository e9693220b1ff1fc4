// Page turns and page frames of the real game screens and data.
#include <benchmark/benchmark.h>

#include <filesystem>

#include "engine/engine.h"
#include "engine/progress_store.h"
#include "frontends/drawing/draw_list.h"
#include "frontends/headless/headless_platform.h"
#include "screens/game_components.h"
#include "story/model/all_novel.h"
#include "story/state/main_state.h"
#include "story/checks/story_loader.h"

namespace {

struct Game {
    engine::NullTrace trace;
    frontends::headless::HeadlessPlatform platform{trace};
    engine::MemoryProgressStore store;
    screens::PlayState game;
    engine::Engine engine{platform, store, trace, 1};
    Game() {
        if (!story::AllNovel::isBuilt()) {
            auto loaded = story::loadStory(std::filesystem::path(LUMITERA_DATA_DIR));
            if (loaded.story) story::AllNovel::build(std::move(*loaded.story));
        }
        screens::registerGameComponents(engine.registry(), game);
        engine.layouts().loadDirectory(LUMITERA_DATA_DIR "/layouts", engine.registry());
        store.setInt("PushF", 1);
        engine.boot("StartAdmob");
    }
};

// A tap on the page-turn control during the reveal (completes the line) and
// again (turns the page), to the next page built at the end of the frame that
// follows; the spare page was built while idle, as between real frames.
void BM_PageTurn(benchmark::State& state) {
    Game g;
    for (auto _ : state) {
        state.PauseTiming();
        g.game.story.main.I = static_cast<std::int32_t>(state.range(0));
        g.engine.loadScreen("Main");
        g.engine.frame(1.0f / 60);
        for (int i = 0; i < 13; ++i) {
            g.engine.frame(1.0f / 60);
            g.engine.idle();
        }
        g.engine.idle();  // as the front-ends do between frames
        state.ResumeTiming();
        g.engine.tap(540, 960);  // completes the line
        g.engine.tap(540, 960);  // turns the page
        g.engine.frame(1.0f / 60);
    }
}
// From an ordinary line of day 1 to the next; and from 246 to 247, a page
// with a background, a character, the blood picture, its shake and its sound.
BENCHMARK(BM_PageTurn)->Arg(1)->Arg(246);

// One frame of a page whose line is being revealed.
void BM_PageFrame(benchmark::State& state) {
    Game g;
    g.game.story.main.I = 1;
    for (auto _ : state) {
        state.PauseTiming();
        g.engine.loadScreen("Main");
        g.engine.frame(1.0f / 60);
        g.engine.idle();
        state.ResumeTiming();
        for (int i = 0; i < 30; ++i) g.engine.frame(1.0f / 60);
    }
    state.SetItemsProcessed(state.iterations() * 30);
    state.SetLabel("items = frames");
}
BENCHMARK(BM_PageFrame);

// Every letter as wide as its size.
struct EvenMetrics final : frontends::FontMetrics {
    float advance(char32_t, int size) override { return static_cast<float>(size); }
    float height(int size) override { return static_cast<float>(size); }
};

// The same frames, each walked into the draw list as a front-end draws it.
void BM_PageFrameWalked(benchmark::State& state) {
    Game g;
    EvenMetrics metrics;
    frontends::DrawList list;
    g.game.story.main.I = 1;
    std::size_t letters = 0;
    for (auto _ : state) {
        state.PauseTiming();
        g.engine.loadScreen("Main");
        g.engine.frame(1.0f / 60);
        g.engine.idle();
        list.update(g.engine, {}, metrics);
        state.ResumeTiming();
        for (int i = 0; i < 30; ++i) {
            g.engine.frame(1.0f / 60);
            list.update(g.engine, {}, metrics);
            for (const auto& c : list.changes().list) letters += c.letters.size();
        }
    }
    benchmark::DoNotOptimize(letters);
    state.SetItemsProcessed(state.iterations() * 30);
    state.SetLabel("items = frames");
}
BENCHMARK(BM_PageFrameWalked);

}  // namespace

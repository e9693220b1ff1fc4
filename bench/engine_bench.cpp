// Screen loads and frames of the engine core.
#include <benchmark/benchmark.h>

#include <string>

#include "engine/binder.h"
#include "engine/engine.h"
#include "engine/progress_store.h"
#include "frontends/headless/headless_platform.h"

namespace {

// A component with a little per-frame work, like the game's fades.
class Spinner : public engine::ComponentOf<Spinner> {
public:
    void bind(engine::Binder& b) override {
        b.setting("speed", speed_);
        b.ref("target", target_);
    }
    void update() override { angle_ += speed_ * engine().deltaTime(); }

private:
    float speed_ = 1, angle_ = 0;
    engine::ObjectRef target_;
};

std::string layoutOf(int objects) {
    std::string j = R"({"objects": [)";
    for (int i = 0; i < objects; ++i) {
        if (i) j += ",";
        j += R"({"name": "O)" + std::to_string(i) + R"(", "rect": [0, 0, 100, 100], "components": [)"
             R"({"type": "Image", "color": "#808080"}, {"type": "Spinner", "speed": 2, "target": "O0"}]})";
    }
    return j + "]}";
}

struct World {
    engine::NullTrace trace;
    frontends::headless::HeadlessPlatform platform{trace};
    engine::MemoryProgressStore store;
    engine::Engine engine{platform, store, trace, 1};
    explicit World(int objects) {
        engine.registry().add<Spinner>("Spinner");
        engine.layouts().loadText("A", layoutOf(objects), "A.json", engine.registry());
        engine.layouts().loadText("B", layoutOf(objects), "B.json", engine.registry());
        engine.boot("A");
    }
};

// One screen load of 100 objects (200 components), the old screen discarded,
// built from the layout in the frame itself (no spare: a different screen).
void BM_ScreenLoad100Cold(benchmark::State& state) {
    World w(100);
    bool flip = false;
    for (auto _ : state) {
        w.engine.loadScreen(flip ? "A" : "B");
        flip = !flip;
        w.engine.frame(1.0f / 60);
    }
}
BENCHMARK(BM_ScreenLoad100Cold);

// The same screen loaded again, as every page turn does: the spare copy was
// built between frames (idle, not timed), so the frame only switches it on.
void BM_ScreenReload100(benchmark::State& state) {
    World w(100);
    for (auto _ : state) {
        state.PauseTiming();
        w.engine.idle();
        state.ResumeTiming();
        w.engine.loadScreen("A");
        w.engine.frame(1.0f / 60);
    }
}
BENCHMARK(BM_ScreenReload100);

// One frame of a screen with 100 updating components.
void BM_Frame100(benchmark::State& state) {
    World w(100);
    w.engine.frame(1.0f / 60);
    for (auto _ : state) w.engine.frame(1.0f / 60);
}
BENCHMARK(BM_Frame100);

void BM_FindByName(benchmark::State& state) {
    World w(100);
    for (auto _ : state) benchmark::DoNotOptimize(w.engine.find("O99"));
}
BENCHMARK(BM_FindByName);

}  // namespace

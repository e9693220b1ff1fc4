// What the app pays at start for its story: reading the nine data files,
// checking all of them (routes included) and building the story.

#include <benchmark/benchmark.h>

#include "story/checks/story_loader.h"

namespace {

void BM_LoadAndCheckFromDisk(benchmark::State& state) {
    for (auto _ : state) {
        story::LoadResult result = story::loadStory(std::filesystem::path(LUMITERA_DATA_DIR));
        if (!result.story) state.SkipWithError("the committed data does not load");
        benchmark::DoNotOptimize(result);
    }
}
BENCHMARK(BM_LoadAndCheckFromDisk)->Unit(benchmark::kMillisecond);

// The same without the file reads: parsing, every check and the build.
void BM_CheckInMemory(benchmark::State& state) {
    const story::StorySources sources =
        story::readStorySources(std::filesystem::path(LUMITERA_DATA_DIR));
    for (auto _ : state) {
        story::LoadResult result = story::loadStory(sources);
        if (!result.story) state.SkipWithError("the committed data does not load");
        benchmark::DoNotOptimize(result);
    }
}
BENCHMARK(BM_CheckInMemory)->Unit(benchmark::kMillisecond);

}  // namespace

// Fuzzes the screen-layout reader with the game's own components, as the
// start and `lumitera check` read every layout. The first byte picks which
// committed screen the input stands in for; a layout that is read is built
// once, as a screen load builds it.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/engine.h"
#include "engine/progress_store.h"
#include "engine/trace.h"
#include "engine/traced_platform.h"
#include "screens/game_components.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const char* const kScreens[] = {"StartAdmob", "Main", "Result", "Error"};
    if (size == 0) return 0;
    static engine::NullTrace trace;
    static engine::TracedPlatform platform(trace);
    static engine::MemoryProgressStore store;
    screens::PlayState game;
    engine::Engine engine(platform, store, trace, 0);
    screens::registerGameComponents(engine.registry(), game);
    const std::string screen = kScreens[data[0] % 4];
    const std::string_view json(reinterpret_cast<const char*>(data + 1), size - 1);
    const auto faults = engine.layouts().loadText(screen, json, screen + ".json", engine.registry());
    const engine::Layout* layout = engine.layouts().find(screen);
    if (faults.empty() != (layout != nullptr)) __builtin_trap();
    if (layout) (void)layout->instantiate(engine);
    return 0;
}

/*
 * Builds a small device folder of empty files for each case and checks that hasGpuDevice, pointed
 * at that folder instead of the real /dev, answers by which entries are there.
 */
#include "frontends/sdl/graphics_device.h"

#include <gtest/gtest.h>

#include <fstream>

#include "sdl/sdl_test_support.h"

namespace {

TEST(GraphicsDevice, ADrmOrNvidiaDeviceCountsAndNothingElse) {
    struct Case {
        const char* what;
        std::vector<const char*> files;
        bool gpu;
    };
    const Case cases[] = {
        {"no /dev/dri at all", {}, false},
        {"a render node", {"dri/renderD128"}, true},
        {"a card", {"dri/card0"}, true},
        {"NVIDIA's own device", {"nvidia0"}, true},
        {"only other entries", {"dri/by-path/pci-0000", "null"}, false},
    };
    for (const Case& c : cases) {
        const auto dev = sdltest::scratchDir("dev");
        for (const char* f : c.files) {
            // Some names lie in subfolders, and ofstream does not create folders itself.
            std::filesystem::create_directories((dev / f).parent_path());
            std::ofstream(dev / f) << "";
        }
        EXPECT_EQ(frontends::sdl::hasGpuDevice(dev), c.gpu) << c.what;
        std::filesystem::remove_all(dev);
    }
}

}  // namespace

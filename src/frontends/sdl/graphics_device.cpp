/*
 * Judges by device node names alone, opening none of them.
 */
#include "frontends/sdl/graphics_device.h"

#include <string>
#include <system_error>

namespace frontends::sdl {

bool hasGpuDevice(const std::filesystem::path& dev) {
    std::error_code ec;
    if (std::filesystem::exists(dev / "nvidia0", ec)) return true;
    // Without a dri directory the error code yields an end iterator, so the loop is skipped and
    // the answer is false.
    for (const auto& e : std::filesystem::directory_iterator(dev / "dri", ec)) {
        const std::string name = e.path().filename().string();
        if (name.rfind("renderD", 0) == 0 || name.rfind("card", 0) == 0) return true;
    }
    return false;
}

}  // namespace frontends::sdl

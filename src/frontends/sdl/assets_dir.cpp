/*
 * Locates the assets folder from the running binary's own path, read on Linux through
 * /proc/self/exe.
 */
#include "frontends/sdl/assets_dir.h"

#include <system_error>

namespace frontends::sdl {

std::filesystem::path defaultAssetsDir() {
    namespace fs = std::filesystem;
    std::error_code ec;
    const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (!ec) {
        // Two levels up: /usr/bin/game gives /usr/share/lumitera/assets.
        fs::path installed = exe.parent_path().parent_path() / "share" / "lumitera" / "assets";
        if (fs::is_directory(installed, ec)) return installed;
    }
    return fs::path(LUMITERA_BUILD_ASSETS_DIR);
}

}  // namespace frontends::sdl

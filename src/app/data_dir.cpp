/*
 * Derives the data folder from the running binary's place, so /usr/bin/lumitera leads to
 * /usr/share/lumitera/data, and falls back to a path fixed at build time.
 */
#include "app/data_dir.h"

#include <system_error>

namespace app {

std::filesystem::path defaultDataDir(const char* argv0) {
    namespace fs = std::filesystem;
    std::error_code ec;
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (ec) exe = fs::absolute(argv0, ec);
    if (!ec) {
        fs::path installed = exe.parent_path().parent_path() / "share" / "lumitera" / "data";
        if (fs::is_directory(installed, ec)) return installed;
    }
    return fs::path(LUMITERA_SOURCE_DATA_DIR);
}

}  // namespace app

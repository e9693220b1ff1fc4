#pragma once
#include <filesystem>

namespace frontends::sdl {

// The assets folder used when none is given: the installed one beside the
// binary (<prefix>/share/lumitera/assets), else the build tree's assets/.
std::filesystem::path defaultAssetsDir();

}  // namespace frontends::sdl

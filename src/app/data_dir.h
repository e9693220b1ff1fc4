#pragma once
#include <filesystem>

namespace app {

// The data folder used when no --data is given: the installed one beside the
// binary (<prefix>/share/lumitera/data), else the source tree's data/.
std::filesystem::path defaultDataDir(const char* argv0);

}  // namespace app

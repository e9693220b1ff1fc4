#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace assetgen {

struct CommandLine {
    std::filesystem::path cast;
    std::filesystem::path out;
    int jobs = 0;  // 0: one per hardware thread
    std::filesystem::path icons;  // where the desktop icon goes, in an icon theme's layout
    bool musicLevels = false;     // compose the music and report its levels; write nothing

    // Nothing, and a message, on a malformed command line.
    static std::optional<CommandLine> parse(const std::vector<std::string>& args,
                                            std::string& error);
    static const char* usage();
};

}  // namespace assetgen

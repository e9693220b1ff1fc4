#pragma once
// `lumitera map`: draws each day's branch structure for the story's writers,
// as a Graphviz graph (--dot) or laid out by Graphviz as SVG (--svg).

#include <filesystem>
#include <optional>
#include <string>

namespace story {

struct MapRequest {
    std::filesystem::path dataDir;
    std::optional<int> day;  // every day when empty
    std::string svg;         // file to write, "-" for standard output; empty: none
    std::string dot;
};

// Checks the data as `lumitera check` does and, when it holds, writes the
// files asked for. Returns the exit status: 0, or 2 with the reason on
// standard error.
int runMapCommand(const MapRequest& request);

}  // namespace story

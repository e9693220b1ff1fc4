#pragma once
// Runs Graphviz's `dot` program to lay a graph out. The program is looked up
// on PATH and started with a fixed argument vector, never through a shell;
// the graph goes in on its standard input and the drawing comes back on its
// standard output, so no name given by the user ever reaches its command line.

#include <optional>
#include <string>
#include <string_view>

namespace story {

// The full path of `dot` on PATH, or none.
std::optional<std::string> findDotProgram();

struct DotRun {
    bool started = false;  // false: `error` says why it could not be run
    int status = -1;       // exit status; -1 when it died of a signal
    std::string output;    // standard output: the drawing
    std::string messages;  // standard error: warnings and errors
    std::string error;
};

// `dot -T<format>` on `graph`; `format` is e.g. "svg" or "png".
DotRun runDot(const std::string& program, std::string_view format, std::string_view graph);

}  // namespace story

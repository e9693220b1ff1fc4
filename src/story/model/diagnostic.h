#pragma once
// One fault found in the story data, reported as FILE:LINE: message.

#include <iosfwd>
#include <string>
#include <vector>

namespace story {

struct Diagnostic {
    std::string file;  // the path as it was given (DIR/Bun01.txt)
    int line = 1;      // 1-based line in that file
    std::string message;
};

using Diagnostics = std::vector<Diagnostic>;

// Orders by file, then line; faults on the same line keep the order found.
void sortDiagnostics(Diagnostics& diagnostics);

std::string formatDiagnostic(const Diagnostic& diagnostic);

// Sorts a copy and writes one FILE:LINE: message per line.
void printDiagnostics(std::ostream& out, const Diagnostics& diagnostics);

}  // namespace story

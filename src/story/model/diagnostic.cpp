/*
 * Sorts diagnostics and writes them as text; printing works on a copy, so the caller's list keeps
 * its order.
 */
#include "story/model/diagnostic.h"

#include <algorithm>
#include <ostream>

namespace story {

void sortDiagnostics(Diagnostics& diagnostics) {
    std::stable_sort(diagnostics.begin(), diagnostics.end(),
                     [](const Diagnostic& a, const Diagnostic& b) {
                         // Names compare as plain strings, so "Bun02.txt" comes before
                         // "Bun10.txt", and "Bun10.txt" before "Bun2.txt".
                         if (a.file != b.file) return a.file < b.file;
                         return a.line < b.line;
                     });
}

std::string formatDiagnostic(const Diagnostic& d) {
    return d.file + ":" + std::to_string(d.line) + ": " + d.message;
}

void printDiagnostics(std::ostream& out, const Diagnostics& diagnostics) {
    Diagnostics sorted = diagnostics;
    sortDiagnostics(sorted);
    for (const auto& d : sorted) out << formatDiagnostic(d) << '\n';
}

}  // namespace story

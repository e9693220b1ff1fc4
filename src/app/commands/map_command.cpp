/*
 * Turns the loaded story into one DOT graph and writes that text, the SVG that `dot` makes of it,
 * or both. The request is checked first, then the story is loaded, `dot` is looked up and the day
 * is checked against the story, so that a refusal at any of these steps comes before the first
 * file is written. The graph text is built once and serves both outputs. Each failure returns 2
 * after a message on standard error.
 */
#include "app/commands/map_command.h"
#include "app/commands/story_commands.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iostream>

#include "app/commands/graphviz_dot.h"
#include "story/checks/story_loader.h"
#include "story/checks/story_map.h"
#include "app/commands/story_map_dot.h"

namespace story {

namespace {

constexpr const char* kWho = "lumitera map: ";

// Writes beside the target and renames over it, so that a failed run leaves
// the old file (or none), never half a drawing.
bool writeOutput(const std::string& target, const std::string& bytes) {
    if (target == "-") {
        std::cout << bytes;
        std::cout.flush();
        if (!std::cout) {
            std::cerr << kWho << "cannot write the standard output\n";
            return false;
        }
        return true;
    }
    // The temporary file lies in the target's own folder, so the rename stays within one file
    // system; the process id keeps two runs at once from sharing it.
    const std::filesystem::path path(target);
    std::filesystem::path temp = path;
    temp += ".tmp-" + std::to_string(::getpid());
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        out << bytes;
        // Closing before the test brings out errors that appear only when the buffered bytes are
        // written.
        out.close();
        if (!out) {
            // Saved first, because removing the file may overwrite errno.
            const int e = errno;
            std::error_code ignored;
            std::filesystem::remove(temp, ignored);
            std::cerr << kWho << "cannot write " << target << ": " << std::strerror(e) << "\n";
            return false;
        }
    }
    std::error_code ec;
    std::filesystem::rename(temp, path, ec);
    if (ec) {
        std::error_code ignored;
        std::filesystem::remove(temp, ignored);
        std::cerr << kWho << "cannot write " << target << ": " << ec.message() << "\n";
        return false;
    }
    return true;
}

}  // namespace

int runMapCommand(const MapRequest& request) {
    if (request.svg.empty() && request.dot.empty()) {
        std::cerr << kWho << "nothing to write: give --svg FILE or --dot FILE\n";
        return 2;
    }
    // Two drawings in one stream could not be told apart by the reader.
    if (request.svg == "-" && request.dot == "-") {
        std::cerr << kWho << "--svg and --dot cannot both write the standard output\n";
        return 2;
    }
    const LoadResult loaded = loadStory(request.dataDir);
    if (!loaded.story) {
        printDiagnostics(std::cerr, loaded.diagnostics);
        std::cerr << kWho << "the data in " << request.dataDir.string() << " has faults ("
                  << loaded.diagnostics.size()
                  << (loaded.diagnostics.size() == 1 ? " message" : " messages")
                  << " above); no map written\n";
        return 2;
    }
    std::optional<std::string> dotProgram;
    // Looked up before any output, so that a missing program also leaves the --dot file unwritten.
    if (!request.svg.empty()) {
        dotProgram = findDotProgram();
        if (!dotProgram) {
            std::cerr << kWho
                      << "cannot draw the SVG: Graphviz's dot program is not on PATH (install "
                         "the graphviz package, or write the graph with --dot FILE)\n";
            return 2;
        }
    }

    std::vector<DayMap> maps;
    const int dayCount = loaded.story->dayCount();
    if (request.day && (*request.day < 1 || *request.day > dayCount)) {
        std::cerr << kWho << "--day " << *request.day << ": the story in " << request.dataDir.string()
                  << " has " << dayRange(dayCount) << "\n";
        return 2;
    }
    for (int day = 1; day <= dayCount; ++day) {
        if (!request.day || *request.day == day) maps.push_back(buildDayMap(*loaded.story, day));
    }
    const std::string graph = dayMapsToDot(maps);

    // Written before `dot` runs, so the graph is still there to look at when the drawing fails.
    if (!request.dot.empty() && !writeOutput(request.dot, graph)) return 2;
    if (!request.svg.empty()) {
        const DotRun run = runDot(*dotProgram, "svg", graph);
        // Shown after a successful run too, since `dot` may warn and still draw.
        if (!run.messages.empty()) std::cerr << run.messages;
        if (!run.started) {
            std::cerr << kWho << run.error << "\n";
            return 2;
        }
        // An empty drawing counts as a failure even with status 0, so it never replaces an older
        // SVG.
        if (run.status != 0 || run.output.empty()) {
            std::cerr << kWho << *dotProgram << " did not draw the map (exit status "
                      << run.status << ")\n";
            return 2;
        }
        if (!writeOutput(request.svg, run.output)) return 2;
    }
    // The summary shares standard output with a drawing sent to "-", and would corrupt it; it is
    // left out then.
    if (request.svg != "-" && request.dot != "-") {
        for (const DayMap& m : maps) {
            std::cout << kWho << "day " << m.day << ": " << m.count(MapNode::Kind::Choice)
                      << " choices, "
                      << m.count(MapNode::Kind::BadEnd) + m.count(MapNode::Kind::Clear)
                      << " endings, " << m.count(MapNode::Kind::Passage) << " passages\n";
        }
        if (!request.svg.empty()) std::cout << kWho << "wrote " << request.svg << "\n";
        if (!request.dot.empty()) std::cout << kWho << "wrote " << request.dot << "\n";
    }
    return 0;
}

}  // namespace story

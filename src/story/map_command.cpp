/*
 * Runs the map command, from argument list to written files. The overload taking strings fills a
 * MapRequest and calls the other, which loads the story, builds a DayMap per wanted day, turns
 * them into one graph text and writes that text, its SVG drawing or both. Conditions that rule out
 * a result are tested before anything is written. Failures that are detected print to standard
 * error and return 2.
 */
#include "story/map_command.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iostream>

#include "story/graphviz_dot.h"
#include "story/message_text.h"
#include "story/story_loader.h"
#include "story/story_map.h"
#include "story/story_map_dot.h"

namespace story {

const char* const kMapUsage =
    "usage: lumitera map [--data DIR] [--day N] (--svg FILE | --dot FILE)...\n"
    "Draws the branch structure of every day (or of day N): the passages\n"
    "between choices with their checkpoints, self-turning lines and background\n"
    "changes, each choice with its question and answers, the bad ends with\n"
    "their titles, merge jumps, retries and the clear. --dot writes the\n"
    "Graphviz graph; --svg has Graphviz's dot program lay it out as SVG.\n"
    "FILE may be - for standard output. The data is checked first, as by\n"
    "lumitera check. Exit status 0, or 2 on faulty data or a file not written.\n";

namespace {

constexpr const char* kWho = "lumitera map: ";

// Writes beside the target and renames over it, so that a failed run leaves
// the old file (or none), never half a drawing.
bool writeOutput(const std::string& target, const std::string& bytes) {
    if (target == "-") {
        std::cout << bytes;
        // Buffered output may fail only when flushed, so the stream is tested after this.
        std::cout.flush();
        if (!std::cout) {
            std::cerr << kWho << "cannot write the standard output\n";
            return false;
        }
        return true;
    }
    const std::filesystem::path path(target);
    // The temporary file sits in the target's directory, which keeps the rename within one
    // directory. The process id separates runs going on at once: out.svg in process 4711 gives
    // out.svg.tmp-4711.
    std::filesystem::path temp = path;
    temp += ".tmp-" + std::to_string(::getpid());
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        out << bytes;
        // Closing pushes out the last buffered bytes, so a full disk may show only now. A failed
        // open or write leaves the stream failed too, so the one test below covers all three.
        out.close();
        if (!out) {
            // Saved first, because removing the file and printing can overwrite errno.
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
    // An empty name counts as not given, so "--svg=" alone ends here too.
    if (request.svg.empty() && request.dot.empty()) {
        std::cerr << kWho << "nothing to write: give --svg FILE or --dot FILE\n" << kMapUsage;
        return 2;
    }
    // Two documents in one stream could not be told apart by whatever reads it.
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
    // Looked up before any output, so a missing dot program also stops a run that asked for --dot
    // as well, with neither file written.
    std::optional<std::string> dotProgram;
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
    for (int day = 1; day <= kDayCount; ++day) {
        // Without a requested day, all days are built, in ascending order.
        if (!request.day || *request.day == day) maps.push_back(buildDayMap(*loaded.story, day));
    }
    const std::string graph = dayMapsToDot(maps);

    // Written before dot runs, so the graph file remains even if the drawing then fails and the
    // command returns 2.
    if (!request.dot.empty() && !writeOutput(request.dot, graph)) return 2;
    if (!request.svg.empty()) {
        const DotRun run = runDot(*dotProgram, "svg", graph);
        // Shown after a successful run as well, so warnings from dot are not lost.
        if (!run.messages.empty()) std::cerr << run.messages;
        if (!run.started) {
            std::cerr << kWho << run.error << "\n";
            return 2;
        }
        // Empty output is a failure even with status 0; otherwise an empty file would replace the
        // old drawing.
        if (run.status != 0 || run.output.empty()) {
            std::cerr << kWho << *dotProgram << " did not draw the map (exit status "
                      << run.status << ")\n";
            return 2;
        }
        if (!writeOutput(request.svg, run.output)) return 2;
    }
    // The summary also goes to standard output, so it is left out when a drawing is written there
    // and would be mixed with it.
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

// Arguments are handled from left to right: a repeated option replaces its earlier value, and
// --help ends the run at once unless a faulty argument came before it.
int runMapCommand(const std::vector<std::string>& args,
                  const std::filesystem::path& defaultDataDir) {
    MapRequest request;
    request.dataDir = defaultDataDir;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "-h" || a == "--help") {
            std::cout << kMapUsage;
            return 0;
        }
        // Splits at the first equals sign only, so "--svg=a=b.svg" names the file a=b.svg. Without
        // one, eq is npos and name is the whole argument.
        const std::size_t eq = a.find('=');
        const std::string name = a.substr(0, eq);
        if (name != "--data" && name != "--day" && name != "--svg" && name != "--dot") {
            std::cerr << kWho << "unknown argument " << quoteText(a) << "\n" << kMapUsage;
            return 2;
        }
        std::string value;
        if (eq != std::string::npos) {
            value = a.substr(eq + 1);
        } else if (i + 1 < args.size()) {
            // Advancing i here keeps the loop from reading the value as an option. The value is
            // taken whatever it looks like, which lets "-" through.
            value = args[++i];
        } else {
            std::cerr << kWho << name << " needs a value\n" << kMapUsage;
            return 2;
        }
        if (name == "--data") {
            request.dataDir = value;
        } else if (name == "--svg") {
            request.svg = value;
        } else if (name == "--dot") {
            request.dot = value;
        } else if (value.size() == 1 && value[0] >= '1' && value[0] <= '0' + kDayCount) {
            // Exactly one digit gets here, so "3" gives 3 while "03" and "12" are refused. The
            // digit comparison works only while kDayCount is at most 9.
            request.day = value[0] - '0';
        } else {
            std::cerr << kWho << "--day must be 1, 2, 3 or 4, not " << quoteText(value) << "\n"
                      << kMapUsage;
            return 2;
        }
    }
    return runMapCommand(request);
}

}  // namespace story

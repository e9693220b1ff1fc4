#pragma once
// Runs the app's screens without a window: a fixed frame time, frames as fast
// as the machine runs them, steered by a script and observed through the
// trace. Script lines are carried out as they arrive and the trace is flushed
// after each, so a controlling program can read the trace and decide its
// next line.

#include <filesystem>
#include <functional>
#include <istream>
#include <map>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "frontends/headless/jsonl_trace.h"
#include "frontends/headless/script_command.h"

namespace frontends::sdl {
class CanvasLayer;
class OffscreenCanvas;
}

namespace frontends::headless {

class HeadlessDriver {
public:
    // Returns an error message, or empty on success.
    using CommandHandler = std::function<std::string(const std::vector<std::string>& args)>;

    HeadlessDriver(engine::Engine& engine, JsonlTrace& trace, float dt);
    ~HeadlessDriver();

    // A command beyond the built-in ones (e.g. close-ad).
    void addCommand(const std::string& name, CommandHandler handler);

    // Exit status: 0 after quit or the end of the script, 1 when an `until`
    // ran out of time, 2 for a malformed line. Messages go to `err`.
    int run(std::istream& script, const std::string& scriptName, std::ostream& err);

    // Carries out one line; returns -1 to go on, else the exit status.
    int runLine(const std::string& line, int lineNo, const std::string& scriptName,
                std::ostream& err);

    // Something drawn over the scene that may take taps before it (the ads'
    // banner and panel), as in the window: taps are offered to the layers,
    // front-most (the last added) first, and screenshots draw them.
    void addLayer(sdl::CanvasLayer* layer) { layers_.push_back(layer); }

    float dt() const { return dt_; }
    // Pictures for headless screenshots; default: the build's or installed assets.
    void setAssetsDir(std::filesystem::path dir) { assets_ = std::move(dir); }

    // Whether a whole trace line (t, frame, ev, fields) is what `u` waits for;
    // the window's scripts wait alike.
    static bool matches(const engine::TraceFields& line, const UntilCmd& u);

private:
    void step();
    bool runUntil(const UntilCmd& u);
    // Drawn with the software renderer, no window needed; made on first use.
    std::string screenshot(const std::string& file);

    engine::Engine& engine_;
    JsonlTrace& trace_;
    float dt_;
    std::map<std::string, CommandHandler> extra_;
    std::vector<std::string> extraNames_;  // the keys of extra_, for the parser
    const UntilCmd* waitingFor_ = nullptr;
    bool matched_ = false;
    std::unique_ptr<sdl::OffscreenCanvas> canvas_;
    std::vector<sdl::CanvasLayer*> layers_;
    std::filesystem::path assets_;
};

}  // namespace frontends::headless

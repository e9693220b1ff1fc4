#pragma once
// Runs the app's screens without a window: a fixed frame time, frames as fast
// as the machine runs them, steered by a script and observed through the
// trace. Script lines are carried out as they arrive and the trace is flushed
// after each, so a controlling program can read the trace and decide its
// next line.

#include <functional>
#include <istream>
#include <ostream>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "frontends/trace/jsonl_trace.h"
#include "frontends/script/script_runner.h"
#include "frontends/layers/canvas_layer.h"

namespace frontends::headless {

class HeadlessDriver {
public:
    using CommandHandler = ScriptRunner::CommandHandler;

    HeadlessDriver(engine::Engine& engine, JsonlTrace& trace, float dt);

    // A command beyond the built-in ones (e.g. close-ad).
    void addCommand(const std::string& name, CommandHandler handler) {
        runner_.addCommand(name, std::move(handler));
    }

    // Exit status: 0 after quit or the end of the script, 1 when an `until`
    // ran out of time, 2 for a malformed line. Messages go to `err`.
    int run(std::istream& script, const std::string& scriptName, std::ostream& err);

    // Carries out one line, with the frames it waits for; returns -1 to go
    // on, else the exit status.
    int runLine(const std::string& line, int lineNo, const std::string& scriptName,
                std::ostream& err);

    // Something drawn over the scene that may take taps before it (the ads'
    // banner and panel), as in the window: taps are offered to the layers,
    // front-most (the last added) first, and screenshots draw them.
    void addLayer(CanvasLayer* layer) { layers_.push_back(layer); }
    const std::vector<CanvasLayer*>& layers() const { return layers_; }

    // Saves a picture of the canvas (the scene and the layers) in a file;
    // returns an error message, or empty on success.
    using Screenshooter = std::function<std::string(const std::string& file)>;
    // How `screenshot` draws; without one the command says there are no pictures.
    void setScreenshooter(Screenshooter shoot) { shoot_ = std::move(shoot); }

    float dt() const { return dt_; }

private:
    void step();
    std::string screenshot(const std::string& file);

    engine::Engine& engine_;
    JsonlTrace& trace_;
    float dt_;
    std::vector<CanvasLayer*> layers_;
    Screenshooter shoot_;
    ScriptRunner runner_;
};

}  // namespace frontends::headless

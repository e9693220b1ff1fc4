#pragma once
// Script lines played in the page, the counterpart of a window script: the
// same runner and commands, frames at the display's pace (one a
// requestAnimationFrame), taps entered at the page point of their canvas
// point, so that they pass through the letterbox and the hit test as a touch
// does.
//
// Each lumitera.run(text) is one run; runs are carried out in the order they
// were asked for, and each reports its end (0, 1 for an `until` that ran out
// of time, 2 for a malformed line or a failed command, with the runner's
// message headed "run:LINE: ").

#include <deque>
#include <functional>
#include <sstream>
#include <string>

#include "engine/engine.h"
#include "frontends/trace/jsonl_trace.h"
#include "frontends/script/script_runner.h"

namespace frontends::web {

class WebScript {
public:
    struct Hooks {
        // Taps a canvas point as a touch at its page point would.
        std::function<void(engine::Vec2 canvas, const std::string& aimedAt)> tap;
        // Saves the canvas as a picture named FILE; empty or an error message.
        std::function<std::string(const std::string& file)> screenshot;
        // A run is over.
        std::function<void(int id, int status, const std::string& message)> finished;
    };

    WebScript(engine::Engine& engine, frontends::JsonlTrace& trace, Hooks hooks);

    // A command beyond the runner's own (close-ad), as the window's script adds it.
    void addCommand(const std::string& name, frontends::ScriptRunner::CommandHandler handler) {
        runner_.addCommand(name, std::move(handler));
    }

    // Queues a run; its lines are checked now, so a malformed one ends the
    // run before any line of it is carried out.
    void add(int id, const std::string& text);
    // Carries out lines until one needs frames.
    void betweenFrames();
    // After a frame (its events all emitted): runs down the wait.
    void afterFrame();
    // Whether a run is under way or queued (it needs every frame).
    bool busy() const { return !runs_.empty(); }

private:
    struct Line {
        int number;
        std::string text;
    };
    struct Run {
        int id;
        std::deque<Line> lines;
    };

    void finish(int status, const std::string& message);
    // The runner's message on err_ without its line end; err_ emptied.
    std::string takeMessage();

    Hooks hooks_;
    frontends::ScriptRunner runner_;
    std::deque<Run> runs_;
    // Where the runner writes why a line failed (it keeps the stream for the
    // frames of a wait).
    std::ostringstream err_;
};

}  // namespace frontends::web

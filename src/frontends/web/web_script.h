#pragma once
// Script lines played in the page, the counterpart of a window script: the
// same commands, frames at the display's pace (one a requestAnimationFrame),
// taps entered at the page point of their canvas point, so that they pass
// through the letterbox and the hit test as a touch does.
//
// Each lumitera.run(text) is one run; runs are carried out in the order they
// were asked for, and each reports its end (0, 1 for an `until` that ran out
// of time, 2 for a malformed line or a failed command, with the message).

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "frontends/headless/jsonl_trace.h"
#include "frontends/headless/script_command.h"

namespace frontends::web {

// Whether a whole trace line is what `until` waits for (as the headless
// driver and the window match).
bool traceLineMatches(const engine::TraceFields& line, const headless::UntilCmd& u);

class WebScript {
public:
    struct Hooks {
        // Taps a canvas point as a touch at its page point would.
        std::function<void(engine::Vec2 canvas, const std::string& aimedAt)> tap;
        // Saves the canvas as a picture named FILE; empty or an error message.
        std::function<std::string(const std::string& file)> screenshot;
        // Extra commands (close-ad): empty or an error message.
        std::function<std::string(const headless::ExtraCmd&)> extra;
        std::vector<std::string> extraNames;
        // A run is over.
        std::function<void(int id, int status, const std::string& message)> finished;
    };

    WebScript(engine::Engine& engine, headless::JsonlTrace& trace, Hooks hooks);

    // Queues a run; its lines are parsed now, so a malformed one ends the run
    // before any line of it is carried out.
    void add(int id, const std::string& text);
    // Carries out lines until one needs frames.
    void betweenFrames();
    void afterFrame();
    bool busy() const { return !runs_.empty(); }

private:
    struct Line {
        int number;
        headless::ScriptCommand command;
    };
    struct Run {
        int id;
        std::deque<Line> lines;
        int lineNo = 0;
    };
    struct Watch {
        bool active = false;
        bool matched = false;
        headless::UntilCmd until;
    };
    enum class Wait { None, Frames, Time, Event };

    // -1: go on; else the run's status.
    int carryOut(const headless::ScriptCommand& c, std::string& message);
    void startWait(Wait w);
    bool waitIsOver() const;
    void finish(int status, const std::string& message);

    engine::Engine& engine_;
    headless::JsonlTrace& trace_;
    Hooks hooks_;
    std::deque<Run> runs_;
    Wait wait_ = Wait::None;
    std::uint64_t frames_ = 0, framesRun_ = 0;
    double seconds_ = 0, elapsed_ = 0;
    std::shared_ptr<Watch> watch_ = std::make_shared<Watch>();
};

}  // namespace frontends::web

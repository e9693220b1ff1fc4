#pragma once
// Carries out a script's lines for either front-end, a frame at a time: a
// line is carried out at once, or starts a wait (frames, time, an event) that
// the front-end's frames then run down. The headless driver runs its frames
// back to back; the window runs them at the display's pace. How a tap and a
// screenshot are made is the front-end's own (its hands).
//
// Time: with a fixed frame time (headless) a wait of S seconds is the whole
// frames that reach S; otherwise the frames' own measured time is summed.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "engine/engine.h"
#include "frontends/trace/jsonl_trace.h"
#include "frontends/script/script_command.h"

namespace frontends {

class ScriptRunner {
public:
    // Returns an error message, or empty on success.
    using CommandHandler = std::function<std::string(const std::vector<std::string>& args)>;

    struct Hands {
        // Taps a canvas point as the front-end's input does; `aimedAt` names
        // the object a `tap NAME` aimed at (empty for a point).
        std::function<void(float x, float y, const std::string& aimedAt)> tap;
        // Saves a picture of the canvas; an error message, or empty.
        std::function<std::string(const std::string& file)> screenshot;
    };

    // `fixedDt` > 0: every frame takes that long (see above).
    ScriptRunner(engine::Engine& engine, JsonlTrace& trace, Hands hands, float fixedDt);

    // A command beyond the built-in ones (e.g. close-ad).
    void addCommand(const std::string& name, CommandHandler handler);

    // Carries out one line; `where` ("SCRIPT:LINE: ") heads a message on `err`.
    // Returns -1 to go on (while waiting() frames must run first), else the
    // exit status: 0 for quit, 2 for a malformed or failing line.
    int carryOut(const std::string& line, const std::string& where, std::ostream& err);

    // Why `line` would be refused as malformed, or empty (nothing is carried out).
    std::string parseError(const std::string& line) const;

    // Whether the last line waits for frames.
    bool waiting() const { return wait_ != Wait::None; }

    // After each frame run while waiting: -1 to go on, 1 when an `until` has
    // run out of time (its message written).
    int afterFrame();

    // Whether a whole trace line (t, frame, ev, fields) is what `u` waits for.
    static bool matches(const engine::TraceFields& line, const UntilCmd& u);

private:
    enum class Wait { None, Frames, Time, Event };
    struct Watch {
        bool active = false;
        bool matched = false;
        UntilCmd until;
    };

    void startWait(Wait w);
    // Frames that reach `seconds` of fixed frame time.
    std::uint64_t fixedFrames(double seconds) const;
    // Whether a wait of the line is more frames of fixed time than a line may run.
    bool tooManyFrames(const ScriptCommand& command) const;
    bool waitIsOver() const;
    // Ends a wait that is over; 1 when it was an `until` that ran out.
    int finishWait();
    std::string tapObject(const std::string& name);  // an error, or empty
    std::string runExtra(const ExtraCmd& c);

    engine::Engine& engine_;
    JsonlTrace& trace_;
    Hands hands_;
    float fixedDt_;
    std::map<std::string, CommandHandler> extra_;
    std::vector<std::string> extraNames_;  // the keys of extra_, for the parser
    Wait wait_ = Wait::None;
    std::uint64_t frames_ = 0, framesRun_ = 0;
    double seconds_ = 0, elapsed_ = 0;
    std::string where_;
    std::ostream* err_ = nullptr;
    // The trace may outlive the runner: its listener holds only the watch.
    std::shared_ptr<Watch> watch_ = std::make_shared<Watch>();
};

}  // namespace frontends

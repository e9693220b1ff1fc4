/*
 * Carries out script lines one at a time, spreading waits over frames. carryOut parses a line and
 * either acts at once or starts a wait; afterFrame is then to be called after each frame until the
 * wait ends. Both return -1 to go on and 1 when an `until` ran out of time; carryOut also returns
 * 0 for quit and 2 for a line that is malformed or failed. The trace listener and the waiting code
 * share watch_, through which a matching event ends an `until`.
 */
#include "frontends/script/script_runner.h"

#include "frontends/script/reader_keys.h"

#include <type_traits>

namespace frontends {

ScriptRunner::ScriptRunner(engine::Engine& engine, JsonlTrace& trace, Hands hands, float fixedDt)
    : engine_(engine), trace_(trace), hands_(std::move(hands)), fixedDt_(fixedDt) {
    // The listener holds its own copy of the watch_ pointer and not `this`, so matches has to work
    // without a runner object.
    trace_.addListener([watch = watch_](std::string_view, const engine::TraceFields& line) {
        if (watch->active && !watch->matched && matches(line, watch->until)) watch->matched = true;
    });
    // The reader's keys and gestures beyond taps, as the window's input sends them.
    addCommand("key", [this](const std::vector<std::string>& a) { return runKeyLine(engine_, a); });
    // This handler and the one above capture `this`, so the runner must stay at its address while
    // they are in use.
    addCommand("drag", [this](const std::vector<std::string>& a) { return runDragLine(engine_, a); });
}

void ScriptRunner::addCommand(const std::string& name, CommandHandler handler) {
    // Adding a name again replaces its handler without listing the name twice.
    if (!extra_.count(name)) extraNames_.push_back(name);
    extra_[name] = std::move(handler);
}

std::string ScriptRunner::parseError(const std::string& line) const {
    return parseScriptLine(line, extraNames_).error;
}

bool ScriptRunner::matches(const engine::TraceFields& line, const UntilCmd& u) {
    auto ev = line.find("ev");
    if (ev == line.end() || *ev != u.event) return false;
    for (auto& [key, raw] : u.fields) {
        const engine::TraceFields* node = &line;
        std::size_t pos = 0;
        // Walks a dotted key one level at a time: for "a.b" it finds "a" in the line, then "b"
        // inside that. A missing part, or a step into something that is not an object, means no
        // match.
        while (node && pos <= key.size()) {
            auto dot = key.find('.', pos);
            std::string part = key.substr(pos, dot == std::string::npos ? std::string::npos : dot - pos);
            if (!node->is_object()) return false;
            auto it = node->find(part);
            if (it == node->end()) return false;
            node = &*it;
            if (dot == std::string::npos) break;
            pos = dot + 1;
        }
        // The value is read as JSON without throwing, and text that is not JSON stands for itself:
        // 7 becomes a number, abc the string "abc".
        auto expected = engine::TraceFields::parse(raw, nullptr, false);
        if (expected.is_discarded()) expected = raw;
        // The second comparison lets a bare 7 match a field that holds the string "7" too.
        const bool same = *node == expected || (node->is_string() && node->get<std::string>() == raw);
        if (!same) return false;
    }
    return true;
}

std::uint64_t ScriptRunner::fixedFrames(double seconds) const {
    // The fallback of 0 would end a wait at once; carryOut turns away such lines through
    // tooManyFrames before a wait starts.
    return static_cast<std::uint64_t>(framesFor(seconds, fixedDt_).value_or(0));
}

bool ScriptRunner::tooManyFrames(const ScriptCommand& command) const {
    // Without a fixed frame time the number of frames cannot be told beforehand, and waits go by
    // elapsed time instead.
    if (!(fixedDt_ > 0)) return false;
    const double* seconds = nullptr;
    if (auto* w = std::get_if<WaitCmd>(&command)) seconds = &w->seconds;
    if (auto* u = std::get_if<UntilCmd>(&command)) seconds = &u->maxSeconds;
    return seconds && !framesFor(*seconds, fixedDt_);
}

void ScriptRunner::startWait(Wait w) {
    wait_ = w;
    framesRun_ = 0;
    elapsed_ = 0;
    // Cleared for each wait, so an event traced before the `until` line does not satisfy it.
    watch_->matched = false;
    watch_->active = w == Wait::Event;
}

bool ScriptRunner::waitIsOver() const {
    switch (wait_) {
        case Wait::Frames:
            return framesRun_ >= frames_;
        case Wait::Time:
            // With a fixed frame time, whole frames are counted instead of summing times, so
            // rounding cannot build up and shift the end by a frame.
            return fixedDt_ > 0 ? framesRun_ >= fixedFrames(seconds_) : elapsed_ >= seconds_ - 1e-6;
        case Wait::Event:
            // Asked before the time limit, so an event in the last allowed frame still counts as
            // found.
            if (watch_->matched) return true;
            return fixedDt_ > 0 ? framesRun_ >= fixedFrames(watch_->until.maxSeconds)
                                : elapsed_ >= watch_->until.maxSeconds - 1e-6;
        case Wait::None:
            break;
    }
    return true;
}

int ScriptRunner::finishWait() {
    // Has to be worked out before wait_ is reset on the next line.
    const bool ranOut = wait_ == Wait::Event && !watch_->matched;
    wait_ = Wait::None;
    watch_->active = false;
    if (!ranOut) return -1;
    *err_ << where_ << untilTimedOut(watch_->until) << '\n';
    return 1;
}

int ScriptRunner::afterFrame() {
    if (wait_ == Wait::None) return -1;
    ++framesRun_;
    elapsed_ += engine_.deltaTime();
    return waitIsOver() ? finishWait() : -1;
}

std::string ScriptRunner::tapObject(const std::string& name) {
    // A name that the screen does not have at all is the script's error: the
    // tap would go nowhere and the script play on as if it had been carried
    // out. An object of the screen that is switched off is there to tap, and
    // the tap reaches nothing, as a reader's on the spot where it would show.
    engine::Object* o = engine_.find(name);
    if (!o) {
        if (!engine_.screenObject(name)) return "tap: the screen has no object named '" + name + "'";
        // The null target records that the tap reached nothing.
        trace_.emit("tap", {{"name", name}, {"target", nullptr}});
        return {};
    }
    const engine::Rect r = o->worldRect();
    hands_.tap(r.x + r.w / 2, r.y + r.h / 2, name);
    return {};
}

int ScriptRunner::carryOut(const std::string& line, const std::string& where, std::ostream& err) {
    // Kept for finishWait, which may report a timeout many frames later; the stream behind `err`
    // must therefore outlive the wait.
    where_ = where;
    err_ = &err;
    ParsedLine parsed = parseScriptLine(line, extraNames_);
    if (!parsed.error.empty()) {
        err << where << parsed.error << '\n';
        return 2;
    }
    if (!parsed.command) return -1;
    // At a very small frame time even a day may be more frames than a line runs.
    if (tooManyFrames(*parsed.command)) {
        err << where << "more than " << kMaxScriptFrames << " frames of " << fixedDt_
            << " s in one line\n";
        return 2;
    }

    std::string failure;  // a command that could not be carried out
    int status = -1;
    std::visit(
        [&](auto&& c) {
            using T = std::decay_t<decltype(c)>;
            if constexpr (std::is_same_v<T, FramesCmd>) {
                frames_ = static_cast<std::uint64_t>(c.count);
                startWait(Wait::Frames);
            } else if constexpr (std::is_same_v<T, WaitCmd>) {
                seconds_ = c.seconds;
                startWait(Wait::Time);
            } else if constexpr (std::is_same_v<T, TapNameCmd>) {
                failure = tapObject(c.name);
            } else if constexpr (std::is_same_v<T, TapPointCmd>) {
                hands_.tap(c.x, c.y, {});
            } else if constexpr (std::is_same_v<T, UntilCmd>) {
                // Set before startWait makes the watch active, so the listener never compares with
                // the previous line's event.
                watch_->until = c;
                startWait(Wait::Event);
            } else if constexpr (std::is_same_v<T, EchoCmd>) {
                trace_.emit("echo", {{"text", c.text}});
            } else if constexpr (std::is_same_v<T, ScreenshotCmd>) {
                failure = hands_.screenshot(c.file);
            } else if constexpr (std::is_same_v<T, QuitCmd>) {
                status = 0;
            } else if constexpr (std::is_same_v<T, ExtraCmd>) {
                // The parser accepts just the names in extraNames_, which addCommand keeps in step
                // with extra_, so a handler is found here.
                failure = extra_[c.name](c.args);
            }
        },
        *parsed.command);
    if (!failure.empty()) {
        err << where << failure << '\n';
        return 2;
    }
    // A wait with nothing to wait for (frames 0, wait 0, until ... max 0)
    // ends before any frame.
    if (waiting() && waitIsOver()) return finishWait();
    // Still -1 when a wait has just begun; the frames that follow decide its outcome through
    // afterFrame.
    return status;
}

}  // namespace frontends

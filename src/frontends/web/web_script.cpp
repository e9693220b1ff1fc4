/*
 * Queues script texts as runs and plays them line by line through one shared runner. add checks a
 * whole text before queuing it, betweenFrames carries out lines of the front run until the runner
 * waits, and afterFrame counts that wait down. A status of zero or more ends the front run and
 * drops its remaining lines.
 */
#include "frontends/web/web_script.h"

#include <sstream>

namespace frontends::web {

namespace {
// How a message about line LINE of a run begins.
std::string where(int line) { return "run:" + std::to_string(line) + ": "; }
}  // namespace

// Both hands capture this, so the object must stay at one address while the runner can call them.
WebScript::WebScript(engine::Engine& engine, frontends::JsonlTrace& trace, Hooks hooks)
    : hooks_(std::move(hooks)),
      runner_(engine, trace,
              frontends::ScriptRunner::Hands{
                  [this](float x, float y, const std::string& aimedAt) { hooks_.tap({x, y}, aimedAt); },
                  [this](const std::string& file) { return hooks_.screenshot(file); }},
              /*fixedDt=*/0) {}

void WebScript::add(int id, const std::string& text) {
    Run run{id, {}};
    std::istringstream in(text);
    int number = 0;
    for (std::string line; std::getline(in, line);) {
        ++number;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        const std::string error = runner_.parseError(line);
        // Reported at once, even with earlier runs still queued; nothing of this run is kept.
        if (!error.empty()) {
            hooks_.finished(id, 2, where(number) + error);
            return;
        }
        run.lines.push_back({number, std::move(line)});
    }
    runs_.push_back(std::move(run));
}

std::string WebScript::takeMessage() {
    std::string m = err_.str();
    err_.str({});
    while (!m.empty() && m.back() == '\n') m.pop_back();
    return m;
}

void WebScript::finish(int status, const std::string& message) {
    // Copied before the pop destroys the run; popping before the hook means busy() no longer
    // counts it there.
    const int id = runs_.front().id;
    runs_.pop_front();
    hooks_.finished(id, status, message);
}

void WebScript::betweenFrames() {
    while (!runs_.empty() && !runner_.waiting()) {
        Run& run = runs_.front();
        if (run.lines.empty()) {
            finish(0, "");
            // `run` now refers to a destroyed element, so the front must be looked up again.
            continue;
        }
        Line line = std::move(run.lines.front());
        run.lines.pop_front();
        const int status = runner_.carryOut(line.text, where(line.number), err_);
        if (status >= 0) finish(status, takeMessage());
    }
}

void WebScript::afterFrame() {
    if (runs_.empty() || !runner_.waiting()) return;
    const int status = runner_.afterFrame();
    if (status >= 0) finish(status, takeMessage());
}

}  // namespace frontends::web

/*
 * Reads a script line by line, hands each line to the runner, and supplies what the runner leaves
 * to its front-end: frames, taps and pictures. While a line waits, the engine is stepped and the
 * runner asked again after each frame. The first status of 0 or more ends the script.
 */
#include "frontends/headless/headless_driver.h"

namespace frontends::headless {

HeadlessDriver::HeadlessDriver(engine::Engine& engine, JsonlTrace& trace, float dt)
    : engine_(engine),
      trace_(trace),
      dt_(dt),
      runner_(engine, trace,
              ScriptRunner::Hands{
                  [this](float x, float y, const std::string& aimedAt) {
                      // layers_ is read when the tap happens, so layers added after construction
                      // are offered it too.
                      deliverTap(engine_, layers_, x, y, aimedAt);
                  },
                  [this](const std::string& file) { return screenshot(file); }},
              dt) {}

std::string HeadlessDriver::screenshot(const std::string& file) {
    if (!shoot_) return "screenshot: this run draws no pictures";
    std::string error = shoot_(file);
    if (!error.empty()) return "screenshot: " + error;
    trace_.emit("screenshot", {{"file", file}});
    return {};
}

void HeadlessDriver::step() {
    engine_.frame(dt_);
    engine_.idle();
}

int HeadlessDriver::runLine(const std::string& line, int lineNo, const std::string& scriptName,
                            std::ostream& err) {
    const std::string where = scriptName + ":" + std::to_string(lineNo) + ": ";
    int status = runner_.carryOut(line, where, err);
    // A whole frame runs before each question, so frames 3 steps three times, while frames 0 has
    // already ended inside carryOut and steps none.
    while (status < 0 && runner_.waiting()) {
        step();
        status = runner_.afterFrame();
    }
    trace_.flush();
    return status;
}

int HeadlessDriver::run(std::istream& script, const std::string& scriptName, std::ostream& err) {
    trace_.flush();
    std::string line;
    for (int n = 1; std::getline(script, line); ++n) {
        int status = runLine(line, n, scriptName, err);
        if (status >= 0) return status;
    }
    trace_.flush();
    return 0;
}

}  // namespace frontends::headless

#include "frontends/headless/headless_driver.h"

#include <cmath>

#include "frontends/headless/reader_keys.h"
#include "frontends/sdl/assets_dir.h"
#include "frontends/sdl/canvas_layer.h"
#include "frontends/sdl/font_file.h"
#include "frontends/sdl/offscreen_canvas.h"

namespace frontends::headless {

HeadlessDriver::HeadlessDriver(engine::Engine& engine, JsonlTrace& trace, float dt)
    : engine_(engine), trace_(trace), dt_(dt) {
    trace_.addListener([this](std::string_view, const engine::TraceFields& line) {
        if (waitingFor_ && !matched_ && matches(line, *waitingFor_)) matched_ = true;
    });
    addCommand("key", [this](const std::vector<std::string>& a) { return runKeyLine(engine_, a); });
    addCommand("drag", [this](const std::vector<std::string>& a) { return runDragLine(engine_, a); });
}

HeadlessDriver::~HeadlessDriver() = default;

std::string HeadlessDriver::screenshot(const std::string& file) {
    if (!canvas_) {
        auto font = sdl::findJapaneseFont();
        if (!font) return "screenshot: no Japanese font found (install fonts-noto-cjk)";
        std::string error;
        canvas_ = sdl::OffscreenCanvas::create(*font, assets_.empty() ? sdl::defaultAssetsDir() : assets_, error);
        if (!canvas_) return "screenshot: " + error;
    }
    canvas_->draw(engine_, layers_);
    std::string error;
    if (!canvas_->save(file, error)) return "screenshot: " + error;
    trace_.emit("screenshot", {{"file", file}});
    return {};
}

void HeadlessDriver::addCommand(const std::string& name, CommandHandler handler) {
    if (!extra_.count(name)) extraNames_.push_back(name);
    extra_[name] = std::move(handler);
}

void HeadlessDriver::step() {
    engine_.frame(dt_);
    engine_.idle();
}

bool HeadlessDriver::matches(const engine::TraceFields& line, const UntilCmd& u) {
    auto ev = line.find("ev");
    if (ev == line.end() || *ev != u.event) return false;
    for (auto& [key, raw] : u.fields) {
        const engine::TraceFields* node = &line;
        std::size_t pos = 0;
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
        auto expected = engine::TraceFields::parse(raw, nullptr, false);
        if (expected.is_discarded()) expected = raw;
        const bool same = *node == expected || (node->is_string() && node->get<std::string>() == raw);
        if (!same) return false;
    }
    return true;
}

bool HeadlessDriver::runUntil(const UntilCmd& u) {
    matched_ = false;
    waitingFor_ = &u;
    const long maxFrames = framesFor(u.maxSeconds, dt_).value_or(0);
    for (long i = 0; i < maxFrames && !matched_; ++i) step();
    waitingFor_ = nullptr;
    return matched_;
}

int HeadlessDriver::runLine(const std::string& line, int lineNo, const std::string& scriptName,
                            std::ostream& err) {
    ParsedLine parsed = parseScriptLine(line, extraNames_);
    const std::string where = scriptName + ":" + std::to_string(lineNo) + ": ";
    if (!parsed.error.empty()) {
        err << where << parsed.error << '\n';
        return 2;
    }
    if (!parsed.command) return -1;
    // At a very small frame time even a day may be more frames than a line runs.
    const double* seconds = nullptr;
    if (auto* w = std::get_if<WaitCmd>(&*parsed.command)) seconds = &w->seconds;
    if (auto* u = std::get_if<UntilCmd>(&*parsed.command)) seconds = &u->maxSeconds;
    if (seconds && !framesFor(*seconds, dt_)) {
        err << where << "more than " << kMaxScriptFrames << " frames of " << dt_
            << " s in one line\n";
        return 2;
    }

    int status = -1;
    std::visit(
        [&](auto&& c) {
            using T = std::decay_t<decltype(c)>;
            if constexpr (std::is_same_v<T, FramesCmd>) {
                for (long i = 0; i < c.count; ++i) step();
            } else if constexpr (std::is_same_v<T, WaitCmd>) {
                // Whole frames until at least the time has passed.
                const long n = framesFor(c.seconds, dt_).value_or(0);
                for (long i = 0; i < n; ++i) step();
            } else if constexpr (std::is_same_v<T, TapNameCmd>) {
                engine::Object* o = engine_.find(c.name);
                if (!o) {
                    trace_.emit("tap", {{"name", c.name}, {"target", nullptr}});
                } else {
                    engine::Rect r = o->worldRect();
                    sdl::deliverTap(engine_, layers_, r.x + r.w / 2, r.y + r.h / 2, c.name);
                }
            } else if constexpr (std::is_same_v<T, TapPointCmd>) {
                sdl::deliverTap(engine_, layers_, c.x, c.y);
            } else if constexpr (std::is_same_v<T, UntilCmd>) {
                if (!runUntil(c)) {
                    err << where << untilTimedOut(c) << '\n';
                    status = 1;
                }
            } else if constexpr (std::is_same_v<T, EchoCmd>) {
                trace_.emit("echo", {{"text", c.text}});
            } else if constexpr (std::is_same_v<T, ScreenshotCmd>) {
                std::string e = screenshot(c.file);
                if (!e.empty()) {
                    err << where << e << '\n';
                    status = 2;
                }
            } else if constexpr (std::is_same_v<T, QuitCmd>) {
                status = 0;
            } else if constexpr (std::is_same_v<T, ExtraCmd>) {
                std::string e = extra_[c.name](c.args);
                if (!e.empty()) {
                    err << where << e << '\n';
                    status = 2;
                }
            }
        },
        *parsed.command);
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

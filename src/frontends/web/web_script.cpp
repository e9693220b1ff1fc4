#include "frontends/web/web_script.h"

#include <sstream>
#include <type_traits>
#include <variant>

namespace frontends::web {

namespace hl = frontends::headless;

bool traceLineMatches(const engine::TraceFields& line, const hl::UntilCmd& u) {
    auto ev = line.find("ev");
    if (ev == line.end() || *ev != u.event) return false;
    for (const auto& [key, raw] : u.fields) {
        const engine::TraceFields* node = &line;
        std::size_t pos = 0;
        for (;;) {
            const std::size_t dot = key.find('.', pos);
            const std::string part =
                key.substr(pos, dot == std::string::npos ? std::string::npos : dot - pos);
            if (!node->is_object()) return false;
            auto it = node->find(part);
            if (it == node->end()) return false;
            node = &*it;
            if (dot == std::string::npos) break;
            pos = dot + 1;
        }
        auto expected = engine::TraceFields::parse(raw, nullptr, false);
        if (expected.is_discarded()) expected = raw;
        const bool same =
            *node == expected || (node->is_string() && node->get<std::string>() == raw);
        if (!same) return false;
    }
    return true;
}

WebScript::WebScript(engine::Engine& engine, hl::JsonlTrace& trace, Hooks hooks)
    : engine_(engine), trace_(trace), hooks_(std::move(hooks)) {
    // The trace outlives the script: the listener holds only the watch.
    trace_.addListener([watch = watch_](std::string_view, const engine::TraceFields& line) {
        if (watch->active && !watch->matched && traceLineMatches(line, watch->until))
            watch->matched = true;
    });
}

void WebScript::add(int id, const std::string& text) {
    Run run{id, {}, 0};
    std::istringstream in(text);
    int number = 0;
    for (std::string line; std::getline(in, line);) {
        ++number;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        hl::ParsedLine parsed = hl::parseScriptLine(line, hooks_.extraNames);
        if (!parsed.error.empty()) {
            hooks_.finished(id, 2, "run:" + std::to_string(number) + ": " + parsed.error);
            return;
        }
        if (parsed.command) run.lines.push_back({number, std::move(*parsed.command)});
    }
    runs_.push_back(std::move(run));
}

void WebScript::finish(int status, const std::string& message) {
    const int id = runs_.front().id;
    runs_.pop_front();
    wait_ = Wait::None;
    watch_->active = false;
    hooks_.finished(id, status, message);
}

bool WebScript::waitIsOver() const {
    switch (wait_) {
        case Wait::Frames:
            return framesRun_ >= frames_;
        case Wait::Time:
            return elapsed_ >= seconds_ - 1e-6;
        case Wait::Event:
            return watch_->matched || elapsed_ >= watch_->until.maxSeconds - 1e-6;
        case Wait::None:
            break;
    }
    return true;
}

void WebScript::startWait(Wait w) {
    wait_ = w;
    framesRun_ = 0;
    elapsed_ = 0;
    watch_->matched = false;
    watch_->active = w == Wait::Event;
}

void WebScript::betweenFrames() {
    while (!runs_.empty()) {
        Run& run = runs_.front();
        if (wait_ != Wait::None) {
            if (!waitIsOver()) return;
            if (wait_ == Wait::Event && !watch_->matched) {
                finish(1, "run:" + std::to_string(run.lineNo) + ": " + hl::untilTimedOut(watch_->until));
                continue;
            }
            wait_ = Wait::None;
            watch_->active = false;
        }
        if (run.lines.empty()) {
            finish(0, "");
            continue;
        }
        Line line = std::move(run.lines.front());
        run.lines.pop_front();
        run.lineNo = line.number;
        std::string message;
        const int status = carryOut(line.command, message);
        if (status >= 0)
            finish(status, message.empty() ? message
                                           : "run:" + std::to_string(line.number) + ": " + message);
    }
}

void WebScript::afterFrame() {
    ++framesRun_;
    elapsed_ += engine_.deltaTime();
}

int WebScript::carryOut(const hl::ScriptCommand& command, std::string& message) {
    int status = -1;
    std::visit(
        [&](auto&& c) {
            using T = std::decay_t<decltype(c)>;
            if constexpr (std::is_same_v<T, hl::FramesCmd>) {
                frames_ = static_cast<std::uint64_t>(c.count);
                if (c.count > 0) startWait(Wait::Frames);
            } else if constexpr (std::is_same_v<T, hl::WaitCmd>) {
                seconds_ = c.seconds;
                if (c.seconds > 0) startWait(Wait::Time);
            } else if constexpr (std::is_same_v<T, hl::TapNameCmd>) {
                engine::Object* o = engine_.find(c.name);
                if (!o) {
                    trace_.emit("tap", {{"name", c.name}, {"target", nullptr}});
                } else {
                    const engine::Rect r = o->worldRect();
                    hooks_.tap({r.x + r.w / 2, r.y + r.h / 2}, c.name);
                }
            } else if constexpr (std::is_same_v<T, hl::TapPointCmd>) {
                hooks_.tap({c.x, c.y}, {});
            } else if constexpr (std::is_same_v<T, hl::UntilCmd>) {
                watch_->until = c;
                startWait(Wait::Event);
            } else if constexpr (std::is_same_v<T, hl::EchoCmd>) {
                trace_.emit("echo", {{"text", c.text}});
            } else if constexpr (std::is_same_v<T, hl::ScreenshotCmd>) {
                message = hooks_.screenshot(c.file);
                if (!message.empty()) status = 2;
            } else if constexpr (std::is_same_v<T, hl::QuitCmd>) {
                status = 0;
            } else if constexpr (std::is_same_v<T, hl::ExtraCmd>) {
                message = hooks_.extra ? hooks_.extra(c) : c.name + ": not here";
                if (!message.empty()) status = 2;
            }
        },
        command);
    return status;
}

}  // namespace frontends::web

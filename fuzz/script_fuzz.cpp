// Fuzzes the script-line parser of both front-ends. Whatever the line, it is
// blank, a command within what one line may ask for, or malformed with a
// reason; no number conversion on the way may be undefined.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <variant>

#include "frontends/script/script_command.h"


extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string line(reinterpret_cast<const char*>(data), size);
    const frontends::ParsedLine parsed = frontends::parseScriptLine(line, {"close-ad"});
    if (parsed.command.has_value() == !parsed.error.empty()) {
        if (parsed.command || !parsed.error.empty()) __builtin_trap();
        return 0;  // blank or a comment
    }
    if (!parsed.command) return 0;
    const frontends::ScriptCommand& c = *parsed.command;
    if (auto* f = std::get_if<frontends::FramesCmd>(&c)) {
        if (f->count < 0 || f->count > frontends::kMaxScriptFrames) __builtin_trap();
    } else if (auto* w = std::get_if<frontends::WaitCmd>(&c)) {
        if (!(w->seconds >= 0 && w->seconds <= frontends::kMaxScriptSeconds)) __builtin_trap();
        (void)frontends::framesFor(w->seconds, 1.0f / 60);
        (void)frontends::framesFor(w->seconds, 1e-9f);
    } else if (auto* u = std::get_if<frontends::UntilCmd>(&c)) {
        if (!(u->maxSeconds > 0 && u->maxSeconds <= frontends::kMaxScriptSeconds)) __builtin_trap();
        (void)frontends::untilTimedOut(*u);
        (void)frontends::framesFor(u->maxSeconds, 1.0f / 60);
    } else if (auto* t = std::get_if<frontends::TapPointCmd>(&c)) {
        if (!std::isfinite(t->x) || !std::isfinite(t->y)) __builtin_trap();
    }
    return 0;
}

// Fuzzes the script-line parser of both front-ends. Whatever the line, it is
// blank, a command within what one line may ask for, or malformed with a
// reason; no number conversion on the way may be undefined.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <variant>

#include "frontends/headless/script_command.h"

namespace hl = frontends::headless;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string line(reinterpret_cast<const char*>(data), size);
    const hl::ParsedLine parsed = hl::parseScriptLine(line, {"close-ad"});
    if (parsed.command.has_value() == !parsed.error.empty()) {
        if (parsed.command || !parsed.error.empty()) __builtin_trap();
        return 0;  // blank or a comment
    }
    if (!parsed.command) return 0;
    const hl::ScriptCommand& c = *parsed.command;
    if (auto* f = std::get_if<hl::FramesCmd>(&c)) {
        if (f->count < 0 || f->count > hl::kMaxScriptFrames) __builtin_trap();
    } else if (auto* w = std::get_if<hl::WaitCmd>(&c)) {
        if (!(w->seconds >= 0 && w->seconds <= hl::kMaxScriptSeconds)) __builtin_trap();
        (void)hl::framesFor(w->seconds, 1.0f / 60);
        (void)hl::framesFor(w->seconds, 1e-9f);
    } else if (auto* u = std::get_if<hl::UntilCmd>(&c)) {
        if (!(u->maxSeconds > 0 && u->maxSeconds <= hl::kMaxScriptSeconds)) __builtin_trap();
        (void)hl::untilTimedOut(*u);
        (void)hl::framesFor(u->maxSeconds, 1.0f / 60);
    } else if (auto* t = std::get_if<hl::TapPointCmd>(&c)) {
        if (!std::isfinite(t->x) || !std::isfinite(t->y)) __builtin_trap();
    }
    return 0;
}

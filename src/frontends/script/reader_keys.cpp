/*
 * Runs the script's `key` and `drag` lines by turning their words into one call on the engine's
 * reader input. An empty result means the line was well formed, even when the engine has no reader
 * input to receive it.
 */
#include "frontends/script/reader_keys.h"

#include <cmath>
#include <utility>

#include "engine/typed_number.h"
#include "frontends/script/script_command.h"

namespace frontends {

std::optional<engine::ReaderCommand> readerCommandNamed(const std::string& name) {
    using C = engine::ReaderCommand;
    // Names are matched exactly, case included, and several may share a command: "pageup" and
    // "wheel-up" both give OlderLines.
    static const std::pair<const char*, C> kNames[] = {
        {"escape", C::Escape},       {"ctrl-down", C::SkipHeld},  {"ctrl-up", C::SkipReleased},
        {"a", C::ToggleAuto},        {"h", C::HideBox},           {"pageup", C::OlderLines},
        {"pagedown", C::NewerLines}, {"wheel-up", C::OlderLines}, {"wheel-down", C::NewerLines},
        {"up", C::LineUp},           {"down", C::LineDown},       {"swipe-down", C::SwipeDown},
    };
    for (auto& [n, c] : kNames)
        if (name == n) return c;
    return std::nullopt;
}

std::string runKeyLine(engine::Engine& engine, const std::vector<std::string>& args) {
    if (args.size() != 1) return "key takes one key name";
    auto c = readerCommandNamed(args[0]);
    if (!c) return "key: no key named \"" + args[0] + "\"";
    if (engine::ReaderInput* in = engine.readerInput()) in->command(*c);
    return {};
}

std::string runDragLine(engine::Engine& engine, const std::vector<std::string>& args) {
    // `args` holds the words after the command name, so three are X, Y and DY.
    if (args.size() != 3) return "drag takes X Y DY (canvas pixels)";
    float v[3];
    for (int i = 0; i < 3; ++i) {
        const auto n = engine::typedDecimal(args[static_cast<std::size_t>(i)]);
        if (!n) return "drag: not a number: " + args[static_cast<std::size_t>(i)];
        // Checked while still a double, before narrowing to float; the limit holds for DY as well
        // as for the point.
        if (std::abs(*n) > kMaxTapCoordinate) return "drag: more than 1e6 pixels from the canvas";
        v[i] = static_cast<float>(*n);
    }
    if (engine::ReaderInput* in = engine.readerInput()) in->drag(v[0], v[1], v[2]);
    return {};
}

}  // namespace frontends

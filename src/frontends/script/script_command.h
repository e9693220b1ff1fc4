#pragma once
// One line of a headless script, parsed.
//
//   frames N                         run N frames
//   wait S                           run frames until S seconds of frame time passed
//   tap NAME | tap X Y               tap the centre of the active object NAME, or a canvas point
//   until EVENT [key=value ...] [max S]   (value: a JSON scalar, a bare word, or "quoted text")
//                                    run frames until a matching trace event appears
//                                    (at most S seconds of frame time, default 60)
//   echo TEXT                        write the trace event echo {text}
//   screenshot FILE                  save the canvas as PNG
//   quit
// Blank lines and lines starting with '#' are no commands.

#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace frontends {

// What one line may ask for: a day of frame time, 10^8 frames; a tap far
// off the canvas is a typing error. Beyond these a line is malformed.
inline constexpr double kMaxScriptSeconds = 86400;
inline constexpr long kMaxScriptFrames = 100'000'000;
inline constexpr double kMaxTapCoordinate = 1e6;

// Frames of `dt` that cover `seconds`, or none when that is more than a line may run.
std::optional<long> framesFor(double seconds, float dt);

struct FramesCmd {
    long count;
};
struct WaitCmd {
    double seconds;
};
struct TapNameCmd {
    std::string name;
};
struct TapPointCmd {
    float x, y;
};
struct UntilCmd {
    std::string event;
    // key (dotted for nested fields) and the raw value text
    std::vector<std::pair<std::string, std::string>> fields;
    double maxSeconds = 60.0;
};
struct EchoCmd {
    std::string text;
};
struct ScreenshotCmd {
    std::string file;
};
struct QuitCmd {};
// A command that a front-end adds (e.g. close-ad); the words after the name.
struct ExtraCmd {
    std::string name;
    std::vector<std::string> args;
};

using ScriptCommand = std::variant<FramesCmd, WaitCmd, TapNameCmd, TapPointCmd, UntilCmd, EchoCmd,
                                   QuitCmd, ExtraCmd, ScreenshotCmd>;

struct ParsedLine {
    std::optional<ScriptCommand> command;  // none for blank and comment lines
    std::string error;                     // set when the line is malformed
};

// `extraCommands` lists the command names beyond the built-in ones that the
// caller accepts.
// What an `until` that ran out of time says, e.g.
// "no 'page' event line=7 within 5 s of frame time".
std::string untilTimedOut(const UntilCmd& u);

ParsedLine parseScriptLine(const std::string& line,
                           const std::vector<std::string>& extraCommands = {});

}  // namespace frontends

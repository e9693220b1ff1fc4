/*
 * Turns one line of script text into a ScriptCommand or an error message, and converts seconds
 * into frames. parseScriptLine trims the line, splits it into words and compares the first with
 * the built-in commands, then with the caller's extra ones. A result holds a command, an error, or
 * neither for a blank or comment line. Nothing is carried out here, but the limits on counts,
 * times and tap points are applied, so a parsed command already respects them.
 */
#include "frontends/script/script_command.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <sstream>

#include "engine/typed_number.h"

namespace frontends {
namespace {

// Splits at blanks; a double-quoted part (JSON style, with backslash
// escapes) keeps its blanks and its quotes, so key="two words" is one word.
// `unclosed` tells of a quote that the line does not close.
std::vector<std::string> words(const std::string& s, bool& unclosed) {
    std::vector<std::string> out;
    std::string cur;
    bool quoted = false, have = false;
    for (std::size_t i = 0; i < s.size(); ++i) {
        char c = s[i];
        if (quoted) {
            cur += c;
            // The character after a backslash is taken along unread, so \" inside quotes does not
            // end the quoted part.
            if (c == '\\' && i + 1 < s.size()) cur += s[++i];
            else if (c == '"') quoted = false;
        } else if (c == ' ' || c == '\t') {
            // `have` is set once a word has begun, so a run of blanks yields no empty words.
            if (have) out.push_back(cur), cur.clear(), have = false;
        } else {
            cur += c, have = true;
            if (c == '"') quoted = true;
        }
    }
    if (have) out.push_back(cur);
    unclosed = quoted;
    return out;
}

// Decimal only: "0x10" is no 16 here, as a reader of the script would not take it.
std::optional<double> number(const std::string& s) { return engine::typedDecimal(s); }

// A whole number of digits only; none when it has more digits than any count takes.
std::optional<long> count(const std::string& s) {
    if (s.empty() || !std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return std::nullopt;
    // One over the limit instead of none, so that `frames` complains of too many frames and not of
    // its usage. It also keeps very long digit strings away from strtol.
    if (s.size() > 12) return kMaxScriptFrames + 1;
    return std::strtol(s.c_str(), nullptr, 10);
}

std::string tooLong(const char* what) {
    std::ostringstream out;
    out << what << ": more than " << kMaxScriptSeconds << " s (a day) of frame time in one line";
    return out.str();
}

std::string trim(const std::string& s) {
    // The carriage return is trimmed too, so lines with Windows endings parse the same.
    auto b = s.find_first_not_of(" \t\r");
    if (b == std::string::npos) return {};
    auto e = s.find_last_not_of(" \t\r");
    return s.substr(b, e - b + 1);
}

}  // namespace

std::optional<long> framesFor(double seconds, float dt) {
    // Written as negated comparisons so that NaN is turned away as well.
    if (!(dt > 0) || !(seconds >= 0)) return std::nullopt;
    // Rounds up to cover the whole time: 1.1 s at 0.25 s a frame is 4.4, so 5 frames. The small
    // slack stops a quotient such as 60.0000001 from costing an extra frame.
    const double frames = std::ceil(seconds / dt - 1e-6);
    // Must come before the cast, since converting a double that does not fit in a long is
    // undefined.
    if (!(frames <= static_cast<double>(kMaxScriptFrames))) return std::nullopt;
    return static_cast<long>(std::max(frames, 0.0));
}

std::string untilTimedOut(const UntilCmd& u) {
    std::ostringstream out;
    out << "no '" << u.event << "' event";
    for (auto& [k, v] : u.fields) out << ' ' << k << '=' << v;
    out << " within " << u.maxSeconds << " s of frame time";
    return out.str();
}

ParsedLine parseScriptLine(const std::string& raw, const std::vector<std::string>& extra) {
    const std::string line = trim(raw);
    if (line.empty() || line[0] == '#') return {};
    bool unclosed = false;
    auto w = words(line, unclosed);
    // The trimmed line is not empty here, so there is at least one word.
    const std::string& cmd = w[0];
    auto bad = [](std::string msg) { return ParsedLine{std::nullopt, std::move(msg)}; };
    // Echo and screenshot take the rest of the line as it stands.
    if (unclosed && cmd != "echo" && cmd != "screenshot")
        return bad(cmd + ": a quoted value is not closed (a \" is missing)");

    if (cmd == "frames") {
        if (w.size() != 2 || !count(w[1])) return bad("usage: frames N (a whole number of frames)");
        if (*count(w[1]) > kMaxScriptFrames)
            return bad("frames: more than " + std::to_string(kMaxScriptFrames) +
                       " frames in one line");
        return {FramesCmd{*count(w[1])}, {}};
    }
    if (cmd == "wait") {
        auto s = w.size() == 2 ? number(w[1]) : std::nullopt;
        if (!s || *s < 0) return bad("usage: wait SECONDS (a number, 0 or more)");
        if (*s > kMaxScriptSeconds) return bad(tooLong("wait"));
        return {WaitCmd{*s}, {}};
    }
    if (cmd == "tap") {
        // A single word is taken as a name even when it looks like a number.
        if (w.size() == 2) return {TapNameCmd{w[1]}, {}};
        if (w.size() == 3) {
            auto x = number(w[1]), y = number(w[2]);
            if (x && y && (std::abs(*x) > kMaxTapCoordinate || std::abs(*y) > kMaxTapCoordinate))
                return bad("tap: a point more than " + std::to_string(kMaxTapCoordinate) +
                           " pixels from the canvas");
            if (x && y) return {TapPointCmd{static_cast<float>(*x), static_cast<float>(*y)}, {}};
        }
        return bad("usage: tap NAME, or tap X Y (canvas coordinates)");
    }
    if (cmd == "until") {
        if (w.size() < 2) return bad("usage: until EVENT [key=value ...] [max SECONDS]");
        UntilCmd u;
        u.event = w[1];
        for (std::size_t i = 2; i < w.size(); ++i) {
            if (w[i] == "max") {
                auto s = i + 1 < w.size() ? number(w[i + 1]) : std::nullopt;
                // 'max' must be the last word but one. In `until page line=7 max 5` it is word 3
                // of 5, and 3 + 2 matches the size. Zero is refused here, though `wait` accepts
                // it.
                if (!s || *s <= 0 || i + 2 != w.size())
                    return bad("until: 'max' takes one positive number of seconds, at the end");
                if (*s > kMaxScriptSeconds) return bad(tooLong("until"));
                u.maxSeconds = *s;
                break;
            }
            auto eq = w[i].find('=');
            // The first '=' splits the word, so a=b=c gives key a and value b=c. An empty key is
            // an error, while an empty value passes.
            if (eq == std::string::npos || eq == 0)
                return bad("until: expected key=value, got '" + w[i] + "'");
            u.fields.emplace_back(w[i].substr(0, eq), w[i].substr(eq + 1));
        }
        return {u, {}};
    }
    if (cmd == "echo") {
        // Cut from the line instead of the words, so blanks inside the text survive; a bare `echo`
        // gives empty text.
        auto rest = line.size() > 4 ? trim(line.substr(4)) : std::string{};
        return {EchoCmd{rest}, {}};
    }
    if (cmd == "screenshot") {
        auto rest = trim(line.substr(cmd.size()));
        if (rest.empty()) return bad("usage: screenshot FILE");
        return {ScreenshotCmd{rest}, {}};
    }
    if (cmd == "quit") {
        if (w.size() != 1) return bad("usage: quit");
        return {QuitCmd{}, {}};
    }
    // Looked up after the built-in commands, each of which returns from its own branch, so an
    // extra command with a built-in's name is never reached.
    if (std::find(extra.begin(), extra.end(), cmd) != extra.end())
        return {ExtraCmd{cmd, {w.begin() + 1, w.end()}}, {}};
    return bad("unknown command '" + cmd + "'");
}

}  // namespace frontends

/*
 * Converts between a day number and the names of its files. Writing pads the number to two digits,
 * and reading accepts a name only if writing the day again gives the same one.
 */
#include "story/model/story_shape.h"

namespace story {

std::string dayFileStem(int day) {
    std::string n = std::to_string(day);
    if (n.size() < 2) n = "0" + n;
    return "Bun" + n;
}

int dayOfScriptFileName(const std::string& name) {
    constexpr std::string_view kHead = "Bun", kTail = ".txt";
    if (name.size() <= kHead.size() + kTail.size() || name.compare(0, kHead.size(), kHead) != 0 ||
        name.compare(name.size() - kTail.size(), kTail.size(), kTail) != 0)
        return 0;
    const std::string digits = name.substr(kHead.size(), name.size() - kHead.size() - kTail.size());
    // Six digits at most keep the sum below within an int.
    if (digits.size() > 6) return 0;
    int day = 0;
    for (char c : digits) {
        if (c < '0' || c > '9') return 0;
        day = day * 10 + (c - '0');
    }
    // Only the name a day's script is given: two digits at least, no more.
    return day > 0 && dayFileStem(day) == "Bun" + digits ? day : 0;
}

std::string scriptFileName(int day) {
    return dayFileStem(day) + ".txt";
}

std::string branchFileName(int day) {
    return dayFileStem(day) + ".branch.json";
}

std::string cueFileName(int day) {
    return dayFileStem(day) + ".cues.json";
}

}  // namespace story

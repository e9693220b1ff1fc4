#pragma once
// The names of the files that carry the story. How many days there are and
// how many choices each holds is read from the data folder: the days are the
// scripts Bun01.txt, Bun02.txt, ... present without a gap, each with its
// branch table and cue sheet; a day has the choices its branch table lists.

#include <string>

namespace story {

inline constexpr const char* kChoiceFileName = "Sentaku.tsv";

// "Bun01" .. "Bun09", "Bun10", ... "Bun100": the day's number, two digits at least.
std::string dayFileStem(int day);
// The day a script's file name names ("Bun07.txt" -> 7), or 0 when it is no
// script's name.
int dayOfScriptFileName(const std::string& name);
// "Bun01.txt" ...
std::string scriptFileName(int day);
// "Bun01.branch.json" ...
std::string branchFileName(int day);
// "Bun01.cues.json" ...
std::string cueFileName(int day);

// The page screen's layout, under the data folder; the cue sheets may name
// only its objects.
inline constexpr const char* kMainLayoutFile = "layouts/Main.json";

}  // namespace story

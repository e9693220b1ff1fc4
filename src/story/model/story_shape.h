#pragma once
// The fixed shape of the story: four days of ten choices each, and the names
// of the files that carry them. Everything else about a day lives in its data.

#include <string>

namespace story {

inline constexpr int kDayCount = 4;
inline constexpr int kMarkersPerDay = 10;
inline constexpr int kChoiceCount = kDayCount * kMarkersPerDay;

// Day d owns the marker texts (d-1)*10+1 .. d*10.
inline constexpr int firstMarkerNumber(int day) {
    return (day - 1) * kMarkersPerDay + 1;
}
inline constexpr int lastMarkerNumber(int day) {
    return day * kMarkersPerDay;
}
inline constexpr bool isDay(int day) {
    return day >= 1 && day <= kDayCount;
}

inline constexpr const char* kChoiceFileName = "Sentaku.tsv";

// "Bun01.txt" .. "Bun04.txt".
std::string scriptFileName(int day);
// "Bun01.branch.json" .. "Bun04.branch.json".
std::string branchFileName(int day);
// "Bun01.cues.json" .. "Bun04.cues.json".
std::string cueFileName(int day);

// The page screen's layout, under the data folder; the cue sheets may name
// only its objects.
inline constexpr const char* kMainLayoutFile = "layouts/Main.json";

}  // namespace story

#pragma once

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "assetgen/color.h"

namespace assetgen {

inline bool contains(const std::vector<std::string>& words, const std::string& word) {
    return std::find(words.begin(), words.end(), word) != words.end();
}

struct BackgroundEntry {
    std::string slot;
    std::string name;
    std::string timeOfDay;
    std::vector<Color> palette;
    std::vector<std::string> shapes;

    bool has(const std::string& shape) const { return contains(shapes, shape); }
};

struct Silhouette {
    std::string hair;
    std::string height;
    std::string build;
    std::string clothing;
    std::vector<std::string> extras;

    bool has(const std::string& extra) const { return contains(extras, extra); }
};

struct FigureEntry {
    std::string slot;
    std::string layer;  // "S" (the living) or "K" (the returned)
    std::string character;
    std::string kind;  // "living", "dead" or "nameless"
    std::string pose;
    std::string mood;
    std::string expression = "neutral";  // what the face shows
    std::string view = "front";          // which way the figure faces the viewer
    std::string sex;                     // "female", "male", or empty for the formless
    int age = 20;                        // the age the figure looks
    Silhouette silhouette;
    Color mainColor;
    Color accentColor;
    std::optional<Color> hairColor;  // else black, or grey on the old
    std::optional<Color> skinColor;
};

struct EffectEntry {
    std::string slot;
    std::vector<Color> palette;
};

struct MusicEntry {
    std::string slot;
    std::string title;
    float bpm = 60.0f;
    std::string key;
    std::string scale;
    std::vector<std::string> instruments;

    bool has(const std::string& instrument) const { return contains(instruments, instrument); }
};

struct SoundEntry {
    std::string slot;
    std::string what;
    float duration = 1.0f;
    std::vector<std::string> synthesis;

    bool has(const std::string& word) const { return contains(synthesis, word); }
};

}  // namespace assetgen

#pragma once

#include <optional>
#include <string>
#include <vector>

namespace assetgen {

class MusicTheory {
  public:
    // "C", "F#", "Bb" ... to a pitch class 0..11.
    static std::optional<int> pitchClass(const std::string& key);
    // Semitone steps of one octave of a scale name ("minor", "yo pentatonic" ...).
    static std::optional<std::vector<int>> scaleSteps(const std::string& scale);
    static double midiToHz(double midi);
};

}  // namespace assetgen

/*
 * Turns the words of a music cue into numbers: a key name into a pitch class, a scale name into
 * semitone steps and a MIDI note into a frequency. Names are matched exactly, case included, and
 * an unknown one comes back as an empty optional.
 */
#include "assetgen/music_theory.h"

#include <cmath>
#include <map>

namespace assetgen {

std::optional<int> MusicTheory::pitchClass(const std::string& key) {
    static const std::map<char, int> naturals = {{'C', 0}, {'D', 2}, {'E', 4}, {'F', 5},
                                                 {'G', 7}, {'A', 9}, {'B', 11}};
    if (key.empty() || key.size() > 2) return std::nullopt;
    const auto it = naturals.find(key[0]);
    if (it == naturals.end()) return std::nullopt;
    int pc = it->second;
    if (key.size() == 2) {
        // A flat adds 11 instead of taking 1 away, so the sum stays non-negative for the modulo:
        // "Cb" is 0 + 11 = 11, and "B#" is 11 + 1 = 12, which wraps to 0.
        if (key[1] == '#')
            pc += 1;
        else if (key[1] == 'b')
            pc += 11;
        else
            return std::nullopt;
    }
    return pc % 12;
}

std::optional<std::vector<int>> MusicTheory::scaleSteps(const std::string& scale) {
    static const std::map<std::string, std::vector<int>> scales = {
        {"major", {0, 2, 4, 5, 7, 9, 11}},          {"minor", {0, 2, 3, 5, 7, 8, 10}},
        {"harmonic minor", {0, 2, 3, 5, 7, 8, 11}}, {"dorian", {0, 2, 3, 5, 7, 9, 10}},
        {"phrygian", {0, 1, 3, 5, 7, 8, 10}},       {"lydian", {0, 2, 4, 6, 7, 9, 11}},
        {"mixolydian", {0, 2, 4, 5, 7, 9, 10}},     {"locrian", {0, 1, 3, 5, 6, 8, 10}},
        {"major pentatonic", {0, 2, 4, 7, 9}},      {"minor pentatonic", {0, 3, 5, 7, 10}},
        {"yo pentatonic", {0, 2, 5, 7, 9}},         {"in pentatonic", {0, 1, 5, 7, 8}},
    };
    const auto it = scales.find(scale);
    if (it == scales.end()) return std::nullopt;
    return it->second;
}

double MusicTheory::midiToHz(double midi) {
    // Note 69 gives 440 Hz and 81, an octave up, 880; fractional notes work too.
    return 440.0 * std::pow(2.0, (midi - 69.0) / 12.0);
}

}  // namespace assetgen

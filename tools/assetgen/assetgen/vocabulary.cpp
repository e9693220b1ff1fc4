/*
 * Holds the fixed word lists, one accessor per kind of hint. Each accessor builds its list on the
 * first call, as a function-local static, and returns a const reference to it, so callers can keep
 * the reference for as long as the program runs normally and need no copy. The accessors do not
 * call one another and can be used in any order.
 */
#include "assetgen/vocabulary.h"

namespace assetgen {

const std::vector<std::string>& Vocabulary::backgroundShapes() {
    static const std::vector<std::string> words = {
        "horizon",       "sea",         "waves",   "sky_gradient", "sun_low",
        "moon",          "stars",       "fog",     "clouds",       "pier",
        "boat",          "lighthouse",  "beam",    "cliff",        "rocks",
        "cave",          "water",       "stairs",  "lanterns",     "lantern_string",
        "houses",        "roofs",       "windows", "shoji",        "tatami",
        "ceiling_beams", "corridor",    "trees",   "pines",        "torii",
        "graves",        "temple_roof", "yagura",  "path",         "stone_wall",
        "altar",         "lamp",        "lens",    "vignette"};
    return words;
}

// "fog" is also a background shape, so a word has to be looked up in the list for its own field;
// finding it in another list proves nothing.
const std::vector<std::string>& Vocabulary::timesOfDay() {
    static const std::vector<std::string> words = {"morning",    "afternoon", "dusk", "night",
                                                   "deep_night", "dawn",      "fog"};
    return words;
}

// "none" is a regular entry, so a lookup finds it just as it finds a hairstyle.
const std::vector<std::string>& Vocabulary::hair() {
    static const std::vector<std::string> words = {"none", "short", "medium", "long",  "tied",
                                                   "bun",  "bob",   "spiky",  "swept", "cropped"};
    return words;
}

// "short" and "medium" are hair words too, with a separate meaning here. The entries run from
// smallest to largest.
const std::vector<std::string>& Vocabulary::heights() {
    static const std::vector<std::string> words = {"child", "short", "medium", "tall", "towering"};
    return words;
}

const std::vector<std::string>& Vocabulary::builds() {
    static const std::vector<std::string> words = {"slim", "average", "broad", "bent", "formless"};
    return words;
}

const std::vector<std::string>& Vocabulary::clothing() {
    static const std::vector<std::string> words = {
        "tshirt", "shirt",    "blouse",  "dress",   "yukata", "kimono",  "robe",
        "vest",   "cardigan", "workwear", "oilskin", "uniform", "suit",   "shroud"};
    return words;
}

// More than things worn or carried: the list also holds poses such as "back_turned", framing such
// as "close_up" and "far", and body features such as "long_arms". "wet" is a synthesis word as
// well.
const std::vector<std::string>& Vocabulary::extras() {
    static const std::vector<std::string> words = {
        "glasses",     "camera",   "notebook", "lantern",   "bag",       "cane",
        "bundle",      "mask",     "veil",     "cap",       "headband",  "beads",
        "wet",      "seaweed",  "no_face", "lamp_head", "long_arms", "back_turned",
        "half_turned", "close_up", "far",  "glow",      "smile_wide"};
    return words;
}

// "bell" is in this list and in synthesis(), while "noise" here and "noise_burst" there are
// different words.
const std::vector<std::string>& Vocabulary::instruments() {
    static const std::vector<std::string> words = {"pad",   "piano",   "bell",  "drone",
                                                   "pulse", "noise",   "pluck", "flute",
                                                   "taiko", "strings", "choir", "music_box"};
    return words;
}

// Words of several parts are joined with underscores, as in "low_thud"; a string comparison will
// not match them written with a space.
const std::vector<std::string>& Vocabulary::synthesis() {
    static const std::vector<std::string> words = {
        "noise_burst", "low_thud", "metal_scrape", "glass", "door", "footsteps", "wood_knock",
        "bell",        "drum",     "splash",       "wave",  "horn", "tear",      "wind",
        "snuff",       "chime",    "insects",      "buzz",  "wet",  "creak",     "rattle"};
    return words;
}

const std::vector<std::string>& Vocabulary::expressions() {
    static const std::vector<std::string> words = {"neutral", "calm", "smile", "grin",  "shy",
                                                   "worry",   "fear", "anger", "stern", "sad",
                                                   "grief",   "wary", "sly",   "stare", "blank"};
    return words;
}

const std::vector<std::string>& Vocabulary::views() {
    // over_shoulder: the body turned away, the head turned back to show half the face.
    static const std::vector<std::string> words = {"front", "three_quarter", "over_shoulder",
                                                   "back"};
    return words;
}

// Exactly two words, with no entry for an unspecified value.
const std::vector<std::string>& Vocabulary::sexes() {
    static const std::vector<std::string> words = {"female", "male"};
    return words;
}

const std::vector<std::string>& Vocabulary::characterKinds() {
    static const std::vector<std::string> words = {"living", "dead", "nameless"};
    return words;
}

// Upper case, unlike the other lists, and std::string comparison is case-sensitive, so "s" does
// not match "S".
const std::vector<std::string>& Vocabulary::layers() {
    static const std::vector<std::string> words = {"S", "K"};
    return words;
}

}  // namespace assetgen

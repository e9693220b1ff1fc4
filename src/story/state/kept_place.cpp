/*
 * Packs the reader's place into six integer keys of the progress store and rebuilds it from them.
 * The line identity is split into a 64-bit hash, stored as two 32-bit halves, and a repeat number;
 * reading checks the ranges and joins the parts again. A day below 1 means that no place is kept,
 * which is why clearing can simply write zeros.
 */
#include "story/state/kept_place.h"

#include <cstdio>

namespace story {
namespace {

constexpr int kHexDigits = 16;

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// "9f0c1d2e3a4b5c6d" or "9f0c1d2e3a4b5c6d.2" into its hash and repeat.
bool splitIdentity(const std::string& id, std::uint64_t& hash, std::int32_t& repeat) {
    if (id.size() < kHexDigits) return false;
    hash = 0;
    for (int i = 0; i < kHexDigits; ++i) {
        const int v = hexValue(id[static_cast<std::size_t>(i)]);
        if (v < 0) return false;
        hash = (hash << 4) | static_cast<std::uint64_t>(v);
    }
    repeat = 0;
    if (id.size() == kHexDigits) return true;
    if (id[kHexDigits] != '.' || id.size() == kHexDigits + 1 || id.size() > kHexDigits + 10) return false;
    std::int64_t r = 0;
    for (std::size_t i = kHexDigits + 1; i < id.size(); ++i) {
        if (id[i] < '0' || id[i] > '9') return false;
        r = r * 10 + (id[i] - '0');
    }
    // A written suffix must be above 0, since the form without a suffix already stands for repeat
    // 0.
    if (r <= 0 || r > INT32_MAX) return false;
    repeat = static_cast<std::int32_t>(r);
    return true;
}

// The inverse of splitIdentity: sixteen lower-case digits with the highest four bits first, so i =
// 0 shifts by 60 and i = 15 by 0.
std::string joinIdentity(std::uint64_t hash, std::int32_t repeat) {
    static const char kHex[] = "0123456789abcdef";
    std::string id(kHexDigits, '0');
    for (int i = 0; i < kHexDigits; ++i)
        id[static_cast<std::size_t>(i)] = kHex[(hash >> (60 - 4 * i)) & 0xf];
    if (repeat > 0) id += "." + std::to_string(repeat);
    return id;
}

}  // namespace

bool KeptPlace::keep(const Place& p) {
    std::uint64_t hash = 0;
    std::int32_t repeat = 0;
    // Both refusals come before the first write, so a refused place leaves the one already stored
    // untouched.
    if (p.day < 1 || !splitIdentity(p.line, hash, repeat)) return false;
    if (p.music < 0 || p.music >= kMusicFaded) return false;
    // All of them, every time: see the header.
    store_.setInt(kDay, p.day);
    store_.setInt(kIdHigh, static_cast<std::int32_t>(static_cast<std::uint32_t>(hash >> 32)));
    store_.setInt(kIdLow, static_cast<std::int32_t>(static_cast<std::uint32_t>(hash)));
    store_.setInt(kRepeat, repeat);
    // One bit for each flag: sFadeIn and kFadeStart together store 1 + 8 = 9, and all four store
    // 15, the highest value that read accepts.
    store_.setInt(kFades, (p.sFadeIn ? 1 : 0) | (p.sFadeStart ? 2 : 0) | (p.kFadeIn ? 4 : 0) |
                              (p.kFadeStart ? 8 : 0));
    // Number and faded state share one key: music 7 is stored as 7, or as 107 when faded. This can
    // be undone only while numbers stay below 100, which the check above ensures.
    store_.setInt(kMusic, p.music + (p.musicFaded ? kMusicFaded : 0));
    return true;
}

void KeptPlace::clear() {
    for (const char* key : {kDay, kIdHigh, kIdLow, kRepeat, kFades, kMusic}) store_.setInt(key, 0);
}

std::optional<Place> KeptPlace::read() const {
    const std::int32_t day = store_.getInt(kDay, 0);
    if (day < 1) return std::nullopt;
    const std::int32_t repeat = store_.getInt(kRepeat, 0);
    const std::int32_t fades = store_.getInt(kFades, 0);
    const std::int32_t music = store_.getInt(kMusic, 0);
    // Written by hand or by another build: not a place this build kept.
    if (repeat < 0 || fades < 0 || fades > 15 || music < 0 || music >= 2 * kMusicFaded)
        return std::nullopt;
    // The halves come back as signed values. Going through uint32_t before widening keeps a
    // negative low half from filling the upper 32 bits with ones.
    const std::uint64_t hash =
        (static_cast<std::uint64_t>(static_cast<std::uint32_t>(store_.getInt(kIdHigh, 0))) << 32) |
        static_cast<std::uint32_t>(store_.getInt(kIdLow, 0));
    Place p;
    p.day = day;
    p.line = joinIdentity(hash, repeat);
    p.sFadeIn = fades & 1;
    p.sFadeStart = fades & 2;
    p.kFadeIn = fades & 4;
    p.kFadeStart = fades & 8;
    p.music = music % kMusicFaded;
    p.musicFaded = music >= kMusicFaded;
    return p;
}

std::optional<std::int32_t> KeptPlace::lineOf(const Place& place, const LineIdentities& lines) {
    return lines.find(place.day, place.line);
}

std::string KeptPlace::musicObject(int number) {
    if (number <= 0) return {};
    char name[16];
    std::snprintf(name, sizeof name, "BGM%02d", number);
    return name;
}

// Takes one or two digits after "BGM", so "BGM7" and "BGM07" both give 7. A name of any other form
// gives 0, the same as no music.
int KeptPlace::musicNumber(const std::string& objectName) {
    if (objectName.size() < 4 || objectName.size() > 5 || objectName.rfind("BGM", 0) != 0) return 0;
    int n = 0;
    for (std::size_t i = 3; i < objectName.size(); ++i) {
        if (objectName[i] < '0' || objectName[i] > '9') return 0;
        n = n * 10 + (objectName[i] - '0');
    }
    return n < kMusicFaded ? n : 0;
}

}  // namespace story

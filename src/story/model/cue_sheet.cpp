/*
 * Spreads a day's cue lists, given as line ranges, over arrays with one element a line, so that a
 * query costs a bounds check and a read. Cues that name an object go into a Channel, which keeps a
 * slot number per line; yes-or-no cues share one bit mask per line. The constructor fills
 * everything, and a line outside the day answers like a line without cues.
 */
#include "story/model/cue_sheet.h"

#include <algorithm>
#include <limits>

namespace story {
namespace {

// One bit each, so a line can carry several marks at once; all nine fit the 16-bit elements of
// marks_.
enum Mark : std::uint16_t {
    kSFadeIn = 1u << 0,
    kSFadeStart = 1u << 1,
    kKFadeIn = 1u << 2,
    kKFadeStart = 1u << 3,
    kBloodShown = 1u << 4,
    kBloodShake = 1u << 5,
    kBloodSound = 1u << 6,
    kMusicFade = 1u << 7,
    kMusicEnd = 1u << 8,
};

// Calls `mark` for every line of `spans` that lies inside the day.
template <typename Visit>
void forEachLine(const LineRanges& spans, std::int32_t lineCount, Visit mark) {
    for (const LineRange& s : spans) {
        if (!s.wellFormed()) continue;
        // Cuts a range that runs past the day: with 100 lines, 95..120 visits 95 to 99. With no
        // lines, `last` is at most -1.
        const std::int32_t last = std::min(s.last, lineCount - 1);
        for (std::int32_t i = s.first; i <= last; ++i) mark(static_cast<std::size_t>(i));
    }
}

}  // namespace

void CueSheet::Channel::build(const std::vector<CueEntry>& entries, std::int32_t lineCount) {
    // Slot 0 means no cue, so entry e is stored as e + 1.
    slots.assign(static_cast<std::size_t>(lineCount), 0);
    // Entries past what a slot can name are dropped; the reader refuses lists
    // anywhere near that long.
    const std::size_t count =
        std::min<std::size_t>(entries.size(), std::numeric_limits<std::uint16_t>::max() - 1u);
    objects.reserve(count);
    for (std::size_t e = 0; e < count; ++e) {
        objects.push_back(entries[e].object);
        const auto slot = static_cast<std::uint16_t>(e + 1);
        // Where ranges overlap the later entry wins: entry 0 on 10..20 and entry 1 on 15..17 leave
        // slot 1, then 2 on 15 to 17, then 1 again.
        forEachLine(entries[e].lines, lineCount, [&](std::size_t i) { slots[i] = slot; });
    }
}

std::optional<std::string_view> CueSheet::Channel::at(std::int32_t index) const {
    if (index < 0 || static_cast<std::size_t>(index) >= slots.size()) return std::nullopt;
    const std::uint16_t slot = slots[static_cast<std::size_t>(index)];
    if (slot == 0) return std::nullopt;
    // Slot 0 has returned already, so the subtraction cannot wrap. The view is valid only as long
    // as this channel's objects are.
    return std::string_view(objects[slot - 1u]);
}

CueSheet::CueSheet(const DayCues& cues, std::int32_t lineCount) {
    // Must come before the builds: cast to size_t, a negative count would ask for a huge array.
    lineCount = std::max<std::int32_t>(lineCount, 0);
    background_.build(cues.background, lineCount);
    overlay_.build(cues.overlay, lineCount);
    sPictures_.build(cues.sPictures, lineCount);
    kPictures_.build(cues.kPictures, lineCount);
    soundEffects_.build(cues.soundEffects, lineCount);
    musicStarts_.build(cues.musicStarts, lineCount);

    marks_.assign(static_cast<std::size_t>(lineCount), 0);
    const std::pair<const LineRanges*, Mark> lists[] = {
        {&cues.sFadeIn, kSFadeIn},
        {&cues.sFadeStart, kSFadeStart},
        {&cues.kFadeIn, kKFadeIn},
        {&cues.kFadeStart, kKFadeStart},
        {&cues.bloodRanges, kBloodShown},
        {&cues.shakeLines, kBloodShake},
        {&cues.bloodSoundLines, kBloodSound},
        {&cues.musicFades, kMusicFade},
        {&cues.musicEnds, kMusicEnd},
    };
    for (const auto& [spans, bit] : lists) {
        forEachLine(*spans, lineCount, [&, bit = bit](std::size_t i) {
            // OR keeps the marks set by earlier lists. It works in int, hence the cast back.
            marks_[i] = static_cast<std::uint16_t>(marks_[i] | bit);
        });
    }
}

std::uint16_t CueSheet::markAt(std::int32_t index) const {
    if (index < 0 || static_cast<std::size_t>(index) >= marks_.size()) return 0;
    return marks_[static_cast<std::size_t>(index)];
}

std::optional<std::string_view> CueSheet::background(std::int32_t index) const {
    return background_.at(index);
}

std::optional<std::string_view> CueSheet::overlay(std::int32_t index) const {
    return overlay_.at(index);
}

std::optional<std::string_view> CueSheet::sPicture(std::int32_t index) const {
    return sPictures_.at(index);
}

std::optional<std::string_view> CueSheet::kPicture(std::int32_t index) const {
    return kPictures_.at(index);
}

PictureFadeFlags CueSheet::fadeFlags(std::int32_t index) const {
    const std::uint16_t m = markAt(index);
    return {(m & kSFadeIn) != 0, (m & kSFadeStart) != 0, (m & kKFadeIn) != 0,
            (m & kKFadeStart) != 0};
}

BloodCue CueSheet::blood(std::int32_t index) const {
    const std::uint16_t m = markAt(index);
    return {(m & kBloodShown) != 0, (m & kBloodShake) != 0, (m & kBloodSound) != 0};
}

std::optional<std::string_view> CueSheet::soundEffect(std::int32_t index) const {
    return soundEffects_.at(index);
}

// A line gives one music cue at most, and the order of the tests ranks them: a start hides an end,
// and an end hides a fade.
std::optional<MusicCue> CueSheet::music(std::int32_t index) const {
    if (auto start = musicStarts_.at(index)) return MusicCue{MusicAction::Start, *start};
    const std::uint16_t m = markAt(index);
    if (m & kMusicEnd) return MusicCue{MusicAction::End, {}};
    if (m & kMusicFade) return MusicCue{MusicAction::Fade, {}};
    return std::nullopt;
}

}  // namespace story

// The music and sounds as the mixer will play them: Ogg Vorbis that decodes to the
// expected rate, length and level, loops that join without a seam, and a distinct sound
// for each slot.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <thread>

#include "assetgen/audio_buffer.h"
#include "assetgen/loop_levels.h"
#include "assetgen/music_composer.h"
#include "assetgen/sound_designer.h"
#include "assetgen_test_support.h"

namespace assetgen {
namespace {

// The sum is divided by count even where v ends sooner, so missing samples weigh as silence. count
// must not be zero.
float rms(const std::vector<float>& v, std::size_t from, std::size_t count) {
    double s = 0.0;
    for (std::size_t i = from; i < from + count && i < v.size(); ++i)
        s += static_cast<double>(v[i]) * v[i];
    return static_cast<float>(std::sqrt(s / static_cast<double>(count)));
}

// Sweeps the tempos in both metres, since the length of a bar decides how many fill a section. At
// 40 in four a bar lasts 6 s and four bars already pass 16 s; at 180 in three it lasts 1 s and a
// section needs sixteen.
TEST(MusicForm, EveryTempoGivesAPieceInSectionsOfNinetySecondsOrMore) {
    using P = MusicComposer::Part;
    for (const bool box : {false, true}) {
        for (int bpm = 40; bpm <= 180; ++bpm) {
            MusicEntry entry;
            entry.bpm = static_cast<float>(bpm);
            if (box) entry.instruments = {"music_box"};
            const auto form = MusicComposer::formOf(entry);
            SCOPED_TRACE(std::to_string(bpm) + (box ? " in three" : " in four"));
            EXPECT_EQ(form.beatsPerBar, box ? 3 : 4);
            EXPECT_GE(form.seconds, 90.0);
            EXPECT_LE(form.seconds, 180.0);
            EXPECT_DOUBLE_EQ(form.seconds, form.bars * form.beatsPerBar * 60.0 / bpm);
            // Whole phrases, end to end, the theme first and back again after the contrast.
            ASSERT_GE(form.sections.size(), 4u);
            // The bar where the coming section must start. Matching it each time leaves no gap or
            // overlap, and its final value must be the whole piece.
            int next = 0;
            std::vector<P> parts;
            for (const auto& sec : form.sections) {
                EXPECT_EQ(sec.firstBar, next);
                EXPECT_EQ(sec.bars % 4, 0);
                EXPECT_GE(sec.bars * form.beatsPerBar * 60.0 / bpm, 16.0);
                next += sec.bars;
                parts.push_back(sec.part);
            }
            EXPECT_EQ(next, form.bars);
            EXPECT_EQ(parts.front(), P::Theme);
            // The search for the return starts at the contrast, so a return placed before it would
            // not count.
            const auto contrast = std::find(parts.begin(), parts.end(), P::Contrast);
            ASSERT_NE(contrast, parts.end());
            EXPECT_NE(std::find(contrast, parts.end(), P::Return), parts.end());
        }
    }
}

// Normalised correlation of two stretches of one channel.
double likeness(const std::vector<float>& v, std::size_t a, std::size_t b, std::size_t n) {
    // Gives 1 for the same wave at another loudness, near 0 for unrelated ones and -1 for an
    // inverted one. The small term under the root makes silence give 0 instead of dividing by
    // zero. The caller must keep both stretches inside v.
    double ab = 0, aa = 0, bb = 0;
    for (std::size_t i = 0; i < n; ++i) {
        ab += static_cast<double>(v[a + i]) * v[b + i];
        aa += static_cast<double>(v[a + i]) * v[a + i];
        bb += static_cast<double>(v[b + i]) * v[b + i];
    }
    return ab / std::sqrt(aa * bb + 1e-12);
}

TEST(MusicForm, TheThemeReturnsAndTheContrastDiffers) {
    const CastSheet sheet = committedSheet();
    for (const char* slot : {"BGM14", "BGM12"}) {
        SCOPED_TRACE(slot);
        MusicEntry entry;
        for (const MusicEntry& m : sheet.music())
            if (m.slot == slot) entry = m;
        const auto form = MusicComposer::formOf(entry);
        const AudioBuffer audio = MusicComposer::compose(entry);
        // Kept fractional because a bar need not be a whole number of frames. startOf multiplies
        // by the bar number first and cuts to a frame last, so rounding does not add up from bar
        // to bar.
        const double barFrames = form.beatsPerBar * 60.0 / entry.bpm * MusicComposer::kRate;
        auto startOf = [&](MusicComposer::Part p) {
            for (const auto& sec : form.sections)
                if (sec.part == p) return static_cast<std::size_t>(sec.firstBar * barFrames);
            return std::size_t{0};
        };
        // The first phrase of each, past the first bar where the last section still rings.
        const std::size_t n = static_cast<std::size_t>(3 * barFrames);
        // One bar skipped and three compared make four, the least a section can have, so the
        // window stays inside its section.
        const std::size_t skip = static_cast<std::size_t>(barFrames);
        const auto& left = audio.channel(0);
        const std::size_t theme = startOf(MusicComposer::Part::Theme) + skip;
        const double back = likeness(left, theme, startOf(MusicComposer::Part::Return) + skip, n);
        const double away = likeness(left, theme, startOf(MusicComposer::Part::Contrast) + skip, n);
        EXPECT_GT(back, 0.5) << "the theme does not come back";
        EXPECT_LT(away, back - 0.3) << "the contrast repeats the theme";
    }
}

TEST(LoopLevels, MeasureTheLoopsEndsAgainstEachOtherAndTheWhole) {
    // One second at 1000 frames a second: 0.5 for the first fifth, 0.25 for the last,
    // silence between.
    AudioBuffer b(1000, 2, 1000);
    // The tail alternates in sign, so its mean is zero while its RMS stays 0.25. The windows at
    // both ends must fit in these 200 frames: silence let in would lower the levels expected
    // below.
    for (int c = 0; c < 2; ++c)
        for (std::size_t i = 0; i < 1000; ++i)
            b.channel(c)[i] = i < 200 ? 0.5f : i >= 800 ? (i % 2 ? 0.25f : -0.25f) : 0.0f;
    const LoopLevels l = LoopLevels::of(b);
    EXPECT_NEAR(l.headDb, 20 * std::log10(0.5), 1e-6);
    EXPECT_NEAR(l.tailDb, 20 * std::log10(0.25), 1e-6);
    EXPECT_NEAR(l.seamDb(), 6.02, 0.01);  // starts again twice as loud as it ends
    EXPECT_NEAR(l.peakDb, 20 * std::log10(0.5), 1e-6);
    // The mean square counts the silence too: (50 + 12.5) / 1000 = 0.0625, about -12.04 dB.
    EXPECT_NEAR(l.loudnessDb, 10 * std::log10((0.25 * 200 + 0.0625 * 200) / 1000.0), 1e-6);
    EXPECT_EQ(LoopLevels::rmsDb(b, 300, 100), -120.0);  // silence
    EXPECT_EQ(LoopLevels::of(AudioBuffer(1000, 2, 0)).seamDb(), 0.0);
}

// Every piece of the sheet, composed side by side.
std::vector<std::pair<MusicEntry, LoopLevels>> everyPiece() {
    const CastSheet sheet = committedSheet();
    const auto& music = sheet.music();
    // Sized before the threads start, so each writes only its own element without a lock, and the
    // results keep the sheet's order whichever piece is done first.
    std::vector<std::pair<MusicEntry, LoopLevels>> out(music.size());
    std::vector<std::thread> threads;
    for (std::size_t i = 0; i < music.size(); ++i)
        threads.emplace_back([&, i] { out[i] = {music[i], LoopLevels::of(MusicComposer::compose(music[i]))}; });
    // The threads hold references to music and out, so they must finish before this function
    // returns.
    for (std::thread& t : threads) t.join();
    return out;
}

TEST(MusicLoops, EveryPieceStartsAgainWithinADecibelOfHowItEndsAndTheFightIsTheLoudest) {
    const auto pieces = everyPiece();
    ASSERT_EQ(pieces.size(), 15u);
    // Points into pieces, which does not change during the test; the second loop relies on that to
    // skip the fight by its address.
    const MusicEntry* fight = nullptr;
    double fightDb = 0.0;
    for (const auto& [m, l] : pieces) {
        SCOPED_TRACE(m.slot);
        EXPECT_LE(std::abs(l.seamDb()), LoopLevels::kSeamToleranceDb)
            << "ends at " << l.tailDb << " dB and starts again at " << l.headDb << " dB";
        EXPECT_NEAR(l.peakDb, 20 * std::log10(MusicComposer::kPeak), 0.1);
        // The fight is known by having both instruments, so it may move to another slot.
        if (m.has("taiko") && m.has("pulse")) fight = &m, fightDb = l.loudnessDb;
    }
    ASSERT_NE(fight, nullptr);
    EXPECT_GE(fight->bpm, 140.0f) << "a fight drives on";
    for (const auto& [m, l] : pieces)
        if (&m != fight) {
            EXPECT_GT(fightDb, l.loudnessDb + 0.5) << m.slot << " is as loud as the fight";
        }
}

TEST(AudioBuffer, FoldingWrapsTheRingingTailOntoTheStart) {
    AudioBuffer b(100, 2, 14);
    for (std::size_t i = 0; i < 14; ++i) {
        b.channel(0)[i] = static_cast<float>(i);
        b.channel(1)[i] = 1.0f;
    }
    // Frames 10 to 13 are added onto 0 to 3, so frame 3 becomes 16 and frame 4 is the first left
    // alone.
    b.foldInto(10);
    ASSERT_EQ(b.frames(), 10u);
    EXPECT_FLOAT_EQ(b.channel(0)[0], 0.0f + 10.0f);
    EXPECT_FLOAT_EQ(b.channel(0)[3], 3.0f + 13.0f);
    EXPECT_FLOAT_EQ(b.channel(0)[4], 4.0f);
    EXPECT_FLOAT_EQ(b.channel(1)[2], 2.0f);
    EXPECT_FLOAT_EQ(b.channel(1)[9], 1.0f);
}

// Takes an asset the whole way: planned from the sheet, encoded into a scratch folder and decoded
// again. GoogleTest builds a new fixture for each test.
class ClipsTest : public ::testing::Test {
  protected:
    DecodedClip make(const std::string& name) {
        std::string error;
        // EXPECT is used because ASSERT works only in functions returning void. If decoding fails
        // the caller gets a default clip, so tests that measure stretches of samples first assert
        // that there are frames.
        EXPECT_TRUE(makeOnly(jobs_, {name}, dir_.path(), error)) << error;
        const auto clip = decodeOgg(dir_.path() / (name + ".ogg"));
        EXPECT_TRUE(clip) << name << " does not decode";
        return clip.value_or(DecodedClip{});
    }

    // The reference points into sheet_ and lasts as long as the fixture. An unknown slot throws,
    // which GoogleTest reports as a failed test.
    const MusicEntry& music(const std::string& slot) const {
        for (const MusicEntry& m : sheet_.music())
            if (m.slot == slot) return m;
        throw std::runtime_error("no " + slot);
    }

    // Members are initialised in the order declared, so sheet_ must stand before jobs_, which is
    // planned from it.
    CastSheet sheet_ = committedSheet();
    std::vector<AssetJob> jobs_ = AssetPlan::jobsFor(sheet_);
    ScratchDir dir_;
};

TEST_F(ClipsTest, MusicDecodesToAQuietLoopOfItsLength) {
    for (const char* slot : {"BGM01", "BGM10"}) {
        SCOPED_TRACE(slot);
        const DecodedClip clip = make(slot);
        EXPECT_EQ(clip.channels, 2);
        EXPECT_EQ(clip.rate, MusicComposer::kRate);
        const double seconds = MusicComposer::formOf(music(slot)).seconds;
        EXPECT_NEAR(static_cast<double>(clip.frames), seconds * MusicComposer::kRate, 1.0);
        // About -6 dBFS at the peak: quiet under the text, never clipping.
        EXPECT_GT(clip.peak, 0.35f);
        // The range is about -9.1 to -4.4 dB, since Vorbis is lossy and does not keep the peak
        // exact.
        EXPECT_LT(clip.peak, 0.6f);
    }
}

TEST_F(ClipsTest, MusicPlaysThroughWithoutDropoutsAndJoinsAtTheLoop) {
    const DecodedClip clip = make("BGM14");
    // Stops on an empty clip, where the size less the window further down would wrap round as an
    // unsigned number.
    ASSERT_GT(clip.frames, 0);
    const auto window = static_cast<std::size_t>(clip.rate / 4);
    const float whole = rms(clip.first, 0, clip.first.size());
    // Only whole quarter seconds are measured; a shorter rest is left to the tail check below. The
    // floor of 0.15 lies about 16.5 dB under the level of the whole clip.
    for (std::size_t at = 0; at + window <= clip.first.size(); at += window)
        EXPECT_GT(rms(clip.first, at, window), whole * 0.15f)
            << "near-silence at " << static_cast<double>(at) / static_cast<double>(clip.rate)
            << " s";
    // What rings at the end of the loop rings on into its start.
    const float head = rms(clip.first, 0, window);
    const float tail = rms(clip.first, clip.first.size() - window, window);
    // Half to double allows about 6 dB either way.
    EXPECT_GT(head / tail, 0.5f);
    EXPECT_LT(head / tail, 2.0f);
}

TEST_F(ClipsTest, EncodedMusicStillStartsAgainAtTheLevelItEnds) {
    // Those whose seams were worst before they were levelled.
    for (const char* slot : {"BGM15", "BGM01"}) {
        SCOPED_TRACE(slot);
        const DecodedClip clip = make(slot);
        ASSERT_GT(clip.frames, 0);
        AudioBuffer left(static_cast<int>(clip.rate), 1, clip.first.size());
        left.channel(0) = clip.first;
        // Held to the same tolerance as the pieces before encoding, but on the first channel
        // alone.
        EXPECT_LE(std::abs(LoopLevels::of(left).seamDb()), LoopLevels::kSeamToleranceDb);
    }
}

TEST_F(ClipsTest, SoundEffectsLastTheirCuesAndDiffer) {
    std::vector<std::vector<float>> seen;
    for (const SoundEntry& s : sheet_.sounds()) {
        SCOPED_TRACE(s.slot);
        const DecodedClip clip = make(s.slot);
        EXPECT_EQ(clip.channels, 1);
        EXPECT_EQ(clip.rate, SoundDesigner::kRate);
        EXPECT_NEAR(static_cast<double>(clip.frames), s.duration * SoundDesigner::kRate, 1.0);
        EXPECT_GT(clip.peak, 0.3f);
        EXPECT_LT(clip.peak, 0.8f);
        // Each clip is compared with all those before it, so every pair is met once. Only
        // sample-for-sample equality fails; near likeness passes.
        for (const auto& other : seen)
            EXPECT_NE(other, clip.first) << "the same sound as an earlier slot";
        seen.push_back(clip.first);
    }
}

}  // namespace
}  // namespace assetgen

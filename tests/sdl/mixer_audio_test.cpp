// Sound through SDL_mixer on SDL's dummy audio device.
#include "frontends/sdl/mixer_audio.h"
#include "frontends/sdl/music_stream.h"

#include <SDL.h>
#include <SDL_mixer.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "engine/log.h"
#include "engine/sound_player.h"
#include "frontends/sdl/window_platform.h"
#include "sdl/sdl_test_support.h"
#include "support/engine_fixture.h"

namespace {

namespace sdl = frontends::sdl;

// Two seconds of a quiet 16-bit mono tone.
void writeWav(const std::filesystem::path& file) {
    // That makes 44100 samples of two bytes, 88200 bytes of sound.
    const std::uint32_t rate = 22050, samples = rate * 2, bytes = samples * 2;
    std::ofstream out(file, std::ios::binary);
    // Bytes go out in the machine's own order, which is the order WAV wants on a little-endian
    // machine.
    auto u32 = [&](std::uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [&](std::uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
    out.write("RIFF", 4);
    // The RIFF size leaves out its own first 8 bytes: of a 44-byte header, 36 are counted, plus
    // the samples.
    u32(36 + bytes);
    out.write("WAVEfmt ", 8);
    u32(16);
    // Format 1 is plain PCM; the next field is the one channel.
    u16(1);
    u16(1);
    u32(rate);
    // Bytes per second, then below it bytes per sample frame and bits per sample. They must agree
    // with the mono 16-bit data.
    u32(rate * 2);
    u16(2);
    u16(16);
    out.write("data", 4);
    u32(bytes);
    // A square wave: the sign flips every 25 samples, so a period is 50 and the pitch 22050 / 50 =
    // 441 Hz.
    for (std::uint32_t i = 0; i < samples; ++i)
        u16(static_cast<std::uint16_t>((i / 25) % 2 ? 800 : -800));
}

// Both players use the same clip, but just the music loops, so one file serves for both kinds of
// sound.
const char* kMusicScreen = R"({"objects": [
  {"name": "BGM01", "rect": [0, 0, 0, 0],
   "components": [{"type": "SoundPlayer", "clip": "tone", "loop": true, "volume": 1}]},
  {"name": "SE01", "rect": [0, 0, 0, 0],
   "components": [{"type": "SoundPlayer", "clip": "tone"}]}
]})";
const char* kOtherScreen = R"({"objects": [{"name": "Nothing", "rect": [0, 0, 0, 0]}]})";

class MixerTest : public ::testing::Test {
protected:
    void SetUp() override {
        sdltest::useDummyDevices();
        assets = sdltest::scratchDir("sounds");
        writeWav(assets / "tone.wav");
        std::string error;
        mixer = sdl::MixerAudio::open(assets, error);
        ASSERT_TRUE(mixer) << error;
    }
    void TearDown() override {
        // The mixer closes before SDL shuts down beneath it, and before its sound files are
        // deleted.
        mixer.reset();
        SDL_Quit();
        std::filesystem::remove_all(assets);
    }

    std::filesystem::path assets;
    std::unique_ptr<sdl::MixerAudio> mixer;
};

TEST_F(MixerTest, ReadInTheBackgroundAVoiceStartsAtAPumpOnceItsClipIsRead) {
    // The mixer from SetUp is closed before another is opened in its place.
    mixer.reset();
    std::string error;
    mixer = sdl::MixerAudio::open(assets, error, /*readInBackground=*/true);
    ASSERT_TRUE(mixer) << error;
    mixer->play(1, "BGM01", "tone", 0.5f, true);
    mixer->setVolume(1, 0.25f);  // while it waits: the voice starts at this volume
    mixer->play(2, "SE01", "tone", 1.0f, false);
    mixer->stop(2, "SE01");  // stopped before it started: it never sounds
    // At most 500 rounds of 2 ms, about a second, so a read that never ends fails the check below
    // instead of hanging the test.
    for (int i = 0; i < 500 && mixer->waiting(); ++i) {
        mixer->pump();
        SDL_Delay(2);
    }
    ASSERT_FALSE(mixer->waiting());
    const int ch = mixer->channelOf(1);
    ASSERT_GE(ch, 0);
    // A quarter of SDL_mixer's 128 is 32. Had the volume set while waiting been lost, this would
    // be 64.
    EXPECT_EQ(Mix_Volume(ch, -1), MIX_MAX_VOLUME / 4);
    EXPECT_EQ(mixer->channelOf(2), -1);
    // A clip read once plays at once from then on.
    mixer->play(3, "SE01", "tone", 1.0f, false);
    // No pump comes between the play and this check, so the voice did not have to wait.
    EXPECT_GE(mixer->channelOf(3), 0);
}

// Opened after the first frame: nothing sounds, and no device is asked
// for, before the second pump; the voices asked for meanwhile start then.
TEST_F(MixerTest, OpenedAfterTheFirstFrameVoicesWaitForTheSecondPump) {
    mixer.reset();
    // SetUp has already started the audio; it is shut down here so that the SDL_WasInit check
    // below can tell whether this mixer started it again.
    SDL_Quit();
    std::vector<std::string> missing;
    mixer = sdl::MixerAudio::openAfterFirstFrame(assets, [&](const std::string& e) { missing.push_back(e); });
    mixer->play(1, "BGM01", "tone", 0.5f, true);
    mixer->play(2, "SE01", "tone", 1.0f, false);
    mixer->stop(2, "SE01");
    mixer->pump();  // the first frame's
    EXPECT_EQ(SDL_WasInit(SDL_INIT_AUDIO), 0u) << "the device opened before the first frame was up";
    EXPECT_EQ(mixer->channelOf(1), -1);
    for (int i = 0; i < 500 && mixer->waiting(); ++i) {
        mixer->pump();
        SDL_Delay(2);
    }
    EXPECT_TRUE(missing.empty());
    const int ch = mixer->channelOf(1);
    ASSERT_GE(ch, 0);
    EXPECT_EQ(Mix_Volume(ch, -1), MIX_MAX_VOLUME / 2);
    EXPECT_EQ(mixer->channelOf(2), -1);
}

TEST_F(MixerTest, OpenedAfterTheFirstFrameWithoutADeviceSaysSoOnceAndPlaysSilence) {
    mixer.reset();
    SDL_Quit();
    // SDL has no driver of this name, so opening the device fails.
    setenv("SDL_AUDIODRIVER", "none", 1);
    std::vector<std::string> missing;
    mixer = sdl::MixerAudio::openAfterFirstFrame(assets, [&](const std::string& e) { missing.push_back(e); });
    mixer->play(1, "BGM01", "tone", 0.5f, true);
    // More pumps than opening needs, to show that the failure is not reported again at each one.
    for (int i = 0; i < 5; ++i) mixer->pump();
    mixer->play(2, "SE01", "tone", 1.0f, false);
    mixer->pump();
    EXPECT_EQ(missing.size(), 1u);
    // The voices asked for must not be left pending, or a loop that pumps while the mixer waits
    // would never end early.
    EXPECT_FALSE(mixer->waiting());
    EXPECT_EQ(mixer->channelOf(1), -1);
    EXPECT_EQ(mixer->channelOf(2), -1);
    mixer.reset();
    // The environment belongs to the whole process, so the dummy driver is put back for the tests
    // that follow.
    setenv("SDL_AUDIODRIVER", "dummy", 1);
}

TEST_F(MixerTest, AVoicePlaysItsClipAtItsVolumeUntilStopped) {
    mixer->play(1, "BGM01", "tone", 0.5f, true);
    const int ch = mixer->channelOf(1);
    ASSERT_GE(ch, 0);
    EXPECT_TRUE(Mix_Playing(ch));
    EXPECT_EQ(Mix_Volume(ch, -1), MIX_MAX_VOLUME / 2);
    mixer->setVolume(1, 0.25f);
    EXPECT_EQ(Mix_Volume(ch, -1), MIX_MAX_VOLUME / 4);

    // The clip is named with its extension here and without it above; both must find the same
    // file.
    mixer->play(2, "SE01", "tone.wav", 1.0f, false);
    const int other = mixer->channelOf(2);
    ASSERT_GE(other, 0);
    EXPECT_NE(other, ch) << "each voice has a channel of its own";

    mixer->stop(1, "BGM01");
    EXPECT_EQ(mixer->channelOf(1), -1);
    EXPECT_FALSE(Mix_Playing(ch));
    EXPECT_TRUE(Mix_Playing(other)) << "stopping one voice leaves the others";
}

// A looping Ogg Vorbis voice (music) is streamed: no channel holds it
// decoded, a few hundred kilobytes are held where the track decoded whole is
// megabytes, and an effect beside it is decoded as before.
TEST_F(MixerTest, MusicIsStreamedAsItPlaysAndEffectsAreDecodedWhole) {
    mixer.reset();
    std::string error;
    // The built assets take the place of the scratch directory, whose one clip is a WAV, while
    // streaming is for looping Ogg Vorbis.
    mixer = sdl::MixerAudio::open(LUMITERA_BUILD_ASSETS_DIR, error);
    ASSERT_TRUE(mixer) << error;
    mixer->play(1, "BGM14", "BGM14", 0.5f, true);
    EXPECT_TRUE(mixer->streaming(1));
    // A streamed voice has no channel, so -1 here does not mean silence; streaming() is what tells
    // the two apart.
    EXPECT_EQ(mixer->channelOf(1), -1);
    EXPECT_LT(mixer->heldBytes(), 512u << 10);
    mixer->play(2, "SE01", "SE01", 1.0f, false);
    EXPECT_FALSE(mixer->streaming(2));
    EXPECT_GE(mixer->channelOf(2), 0);
    mixer->stop(1, "BGM14");
    EXPECT_FALSE(mixer->streaming(1));
    // Not looped, the track is decoded whole as any clip.
    mixer->play(3, "BGM14", "BGM14", 0.5f, false);
    EXPECT_FALSE(mixer->streaming(3));
    // Over 4 MiB once decoded, against less than 512 KiB while the same track was streamed.
    EXPECT_GT(mixer->heldBytes(), 4u << 20);
}

// The stream's samples: the track at the device's rate and the voice's
// volume, looped without a gap or ending when it does not loop.
TEST(MusicStreams, MixesTheTrackAtItsVolumeAndLoopsOrEnds) {
    const std::filesystem::path se = std::filesystem::path(LUMITERA_BUILD_ASSETS_DIR) / "SE01.ogg";
    const auto loudest = [](const std::vector<std::int16_t>& v) {
        int m = 0;
        // Widened to int first, so that the lowest sample, -32768, has a positive counterpart.
        for (const std::int16_t x : v) m = std::max(m, std::abs(static_cast<int>(x)));
        return m;
    };
    for (const bool loop : {true, false}) {
        SCOPED_TRACE(loop ? "looped" : "once");
        sdl::MusicStreams streams(44100, 2);
        ASSERT_TRUE(streams.start(1, se, 1.0f, loop));
        // A file that cannot be opened makes start return false.
        ASSERT_FALSE(streams.start(2, std::filesystem::path(LUMITERA_BUILD_ASSETS_DIR) / "no-such.ogg", 1.0f, loop));
        // Ten seconds, far past the effect's end.
        std::vector<std::int16_t> first(44100 * 2), later(44100 * 2);
        // The length is in frames, one sample for each of the two channels, so 44100 frames fill
        // the 88200 samples: one second.
        streams.mix(first.data(), 44100);
        for (int s = 0; s < 9; ++s) {
            // Cleared each time, so that a stream that has ended and adds nothing leaves zeros and
            // not the second before.
            std::fill(later.begin(), later.end(), 0);
            streams.mix(later.data(), 44100);
        }
        EXPECT_GT(loudest(first), 1000);
        EXPECT_EQ(streams.sounding(1), loop);
        if (loop)
            EXPECT_GT(loudest(later), 1000) << "the loop went silent";
        else
            EXPECT_EQ(loudest(later), 0);
        // At half the volume, half as loud.
        sdl::MusicStreams half(44100, 2);
        ASSERT_TRUE(half.start(1, se, 0.5f, loop));
        std::vector<std::int16_t> quiet(44100 * 2);
        half.mix(quiet.data(), 44100);
        // The margin is 2% of the peak plus 2 for rounding: a peak of 10000 must come out within
        // 202 of 5000.
        EXPECT_NEAR(loudest(quiet), loudest(first) / 2, loudest(first) / 50 + 2);
    }
}

TEST_F(MixerTest, AMissingClipIsReportedOnceAndPlaysSilence) {
    std::vector<std::string> lines;
    const int sink = engine::Log::addSink([&](std::string_view m) { lines.emplace_back(m); });
    mixer->play(1, "SE02", "no-such-clip", 1.0f, false);
    mixer->play(1, "SE02", "no-such-clip", 1.0f, false);
    // Removed before any check, because the sink writes to a local vector and a failed ASSERT
    // leaves the function at once.
    engine::Log::removeSink(sink);
    EXPECT_EQ(mixer->channelOf(1), -1);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("no-such-clip"), std::string::npos);
    mixer->stop(1, "SE02");  // a silent voice stops like any other
}

TEST_F(MixerTest, KeptMusicPlaysOnAcrossLoadsAndADestroyedPlayerStopsAtOnce) {
    testsupport::RecordingTrace trace;
    sdl::WindowPlatform platform(trace, mixer.get(), false);
    engine::MemoryProgressStore store;
    // Declared last and so destroyed first: the engine uses the platform, store and trace, and the
    // platform uses the fixture's mixer, which TearDown closes later.
    engine::Engine e(platform, store, trace);
    // An empty result means the layout loaded without errors.
    ASSERT_TRUE(e.layouts().loadText("Music", kMusicScreen, "Music.json", e.registry()).empty());
    ASSERT_TRUE(e.layouts().loadText("Other", kOtherScreen, "Other.json", e.registry()).empty());
    e.boot("Music");

    engine::Object* music = e.find("BGM01");
    auto* player = music->getComponent<engine::SoundPlayer>();
    auto* effect = e.find("SE01")->getComponent<engine::SoundPlayer>();
    ASSERT_GE(mixer->channelOf(player->voiceId()), 0) << "played when switched on";
    ASSERT_GE(mixer->channelOf(effect->voiceId()), 0);
    // The number is copied now, since the load below takes the effect's player away.
    const int effectVoice = effect->voiceId();

    // The volume follows the tween, frame by frame.
    e.tweens().volume(*player, 0.0f, 0.5f);
    e.frame(0.25f);
    const int ch = mixer->channelOf(player->voiceId());
    // The tween is eased: halfway through its 0.5 seconds it has gone 0.5 cubed, 0.125, of the
    // way, so the volume is 0.875 * 128 = 112. A linear one would be at 64.
    EXPECT_NEAR(Mix_Volume(ch, -1), MIX_MAX_VOLUME * (1 - 0.125), 1.0);
    e.frame(0.25f);
    EXPECT_EQ(Mix_Volume(ch, -1), 0);
    player->setVolume(0.8f);

    e.keepAcrossLoads(*music);
    e.loadScreen("Other");
    e.frame(1.0f / 60);
    EXPECT_EQ(e.screenName(), "Other");
    // The same channel as before the load shows that the music went on and was not started afresh.
    EXPECT_EQ(mixer->channelOf(player->voiceId()), ch) << "kept music plays on";
    EXPECT_EQ(mixer->channelOf(effectVoice), -1) << "the old screen's sound went with it";

    // The player goes with its object, so its voice number has to be read before the destroy.
    const int musicVoice = player->voiceId();
    e.destroy(*music);
    EXPECT_EQ(mixer->channelOf(musicVoice), -1);
    EXPECT_FALSE(Mix_Playing(ch)) << "stopped at once, before the frame ends";
}

}  // namespace

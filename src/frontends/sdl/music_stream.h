#pragma once
// Music played as it is decoded: an Ogg Vorbis track is read a block at a
// time while the device asks for samples, resampled (linearly) to the
// device's rate, so that a playing track holds a few kilobytes of samples
// instead of the whole track decoded. Voices are added, stopped and given a
// volume on the main thread; mix() runs on the audio thread.

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>

namespace frontends::sdl {

class MusicStreams {
public:
    // `rate` and `channels` (1 or 2): the device's, signed 16-bit samples.
    MusicStreams(int rate, int channels);
    ~MusicStreams();
    MusicStreams(const MusicStreams&) = delete;
    MusicStreams& operator=(const MusicStreams&) = delete;

    // False when the file is no Ogg Vorbis that can be opened.
    bool start(int id, const std::filesystem::path& file, float volume, bool loop);
    void stop(int id);
    void setVolume(int id, float volume);
    // Whether the voice is streamed and still sounding.
    bool sounding(int id) const;
    // Adds `frames` frames of every sounding voice into `out` (interleaved,
    // the device's channels), clamped.
    void mix(std::int16_t* out, int frames);
    int channels() const { return channels_; }
    // Bytes of decoded samples and decoder state held now, all voices.
    std::size_t heldBytes() const;

private:
    struct Stream;
    int rate_, channels_;
    mutable std::mutex mutex_;
    std::map<int, std::unique_ptr<Stream>> streams_;
};

}  // namespace frontends::sdl

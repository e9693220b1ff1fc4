/*
 * Decodes Ogg Vorbis tracks with stb_vorbis while they play and adds them to the device's buffer.
 * start() opens a track and prepares its first frame; mix() then moves through each stream at that
 * stream's own step, blending two neighbouring source frames, and next() refills the block when it
 * runs out. streams_ is shared with the audio thread, so it is touched only under mutex_.
 */
#include "frontends/sdl/music_stream.h"

#include <algorithm>
#include <vector>

#define STB_VORBIS_HEADER_ONLY
#include <stb/stb_vorbis.h>

namespace frontends::sdl {

namespace {
constexpr int kBlockFrames = 1024;
}

struct MusicStreams::Stream {
    stb_vorbis* vorbis = nullptr;
    std::size_t stateBytes = 0;
    double step = 1.0;  // source frames per device frame
    double pos = 0.0;   // between prev and cur
    float prev[2] = {0, 0}, cur[2] = {0, 0};
    std::vector<short> block;  // two channels
    int blockFrames = 0, blockAt = 0;
    float volume = 1.0f;
    bool loop = false;
    bool done = false;

    ~Stream() {
        if (vorbis) stb_vorbis_close(vorbis);
    }
    // The next source frame into cur; false at the end of a track that does not loop.
    bool next() {
        if (blockAt == blockFrames) {
            // Two channels are requested whatever the track has, so mix() can count on a left and
            // a right. The size is given in shorts but the result is in frames.
            blockFrames = stb_vorbis_get_samples_short_interleaved(vorbis, 2, block.data(), kBlockFrames * 2);
            // Rewinds once only: a track that still yields nothing ends here and does not loop
            // forever.
            if (blockFrames <= 0 && loop) {
                stb_vorbis_seek_start(vorbis);
                blockFrames = stb_vorbis_get_samples_short_interleaved(vorbis, 2, block.data(), kBlockFrames * 2);
            }
            blockAt = 0;
            if (blockFrames <= 0) {
                blockFrames = 0;
                return false;
            }
        }
        prev[0] = cur[0];
        prev[1] = cur[1];
        cur[0] = block[static_cast<std::size_t>(blockAt) * 2];
        cur[1] = block[static_cast<std::size_t>(blockAt) * 2 + 1];
        ++blockAt;
        return true;
    }
};

MusicStreams::MusicStreams(int rate, int channels) : rate_(rate), channels_(channels) {}

MusicStreams::~MusicStreams() = default;

bool MusicStreams::start(int id, const std::filesystem::path& file, float volume, bool loop) {
    // stop() takes the mutex itself, so it must run before the lock below. Opening and the first
    // decode also come before that lock, to keep the audio thread from waiting.
    stop(id);
    int error = 0;
    stb_vorbis* v = stb_vorbis_open_filename(file.string().c_str(), &error, nullptr);
    if (!v) return false;
    auto s = std::make_unique<Stream>();
    s->vorbis = v;
    const stb_vorbis_info info = stb_vorbis_get_info(v);
    s->stateBytes = info.setup_memory_required + info.temp_memory_required;
    // A 22050 Hz track on a 44100 Hz device gets a step of 0.5, so each source frame spans two
    // output frames.
    s->step = info.sample_rate > 0 ? static_cast<double>(info.sample_rate) / rate_ : 1.0;
    s->block.resize(kBlockFrames * 2);
    s->volume = volume;
    s->loop = loop;
    // The first frame in cur, so that the first output frame is the track's first.
    if (!s->next()) s->done = true;
    // next() left zeros in prev, and at pos 0 mix() outputs prev alone, so without this copy the
    // track would open with silence.
    s->prev[0] = s->cur[0];
    s->prev[1] = s->cur[1];
    std::lock_guard lock(mutex_);
    streams_[id] = std::move(s);
    return true;
}

void MusicStreams::stop(int id) {
    std::unique_ptr<Stream> gone;
    {
        std::lock_guard lock(mutex_);
        auto it = streams_.find(id);
        if (it == streams_.end()) return;
        gone = std::move(it->second);
        streams_.erase(it);
    }
    // Closed outside the lock: the audio thread does not wait for it.
}

void MusicStreams::setVolume(int id, float volume) {
    std::lock_guard lock(mutex_);
    auto it = streams_.find(id);
    if (it != streams_.end()) it->second->volume = std::clamp(volume, 0.0f, 1.0f);
}

bool MusicStreams::sounding(int id) const {
    std::lock_guard lock(mutex_);
    auto it = streams_.find(id);
    // A finished stream stays in the map until stop() or a new start(), so being present is not
    // enough.
    return it != streams_.end() && !it->second->done;
}

void MusicStreams::mix(std::int16_t* out, int frames) {
    std::lock_guard lock(mutex_);
    for (auto& [id, s] : streams_) {
        if (s->done) continue;
        for (int f = 0; f < frames && !s->done; ++f) {
            // pos is the weight of cur: with prev 100, cur 200, pos 0.25 and volume 0.5, the
            // sample is 62.5, cut to 62.
            const float k = static_cast<float>(s->pos);
            const float l = (s->prev[0] + (s->cur[0] - s->prev[0]) * k) * s->volume;
            const float r = (s->prev[1] + (s->cur[1] - s->prev[1]) * k) * s->volume;
            if (channels_ == 1) {
                const int m = out[f] + static_cast<int>((l + r) / 2);
                out[f] = static_cast<std::int16_t>(std::clamp(m, -32768, 32767));
            } else {
                const std::size_t at = static_cast<std::size_t>(f) * static_cast<std::size_t>(channels_);
                // Summed as int and clamped before narrowing: 30000 plus 5000 becomes 32767 and
                // does not wrap to a negative sample.
                out[at] = static_cast<std::int16_t>(std::clamp(out[at] + static_cast<int>(l), -32768, 32767));
                out[at + 1] = static_cast<std::int16_t>(std::clamp(out[at + 1] + static_cast<int>(r), -32768, 32767));
            }
            s->pos += s->step;
            // A loop, because a step above 1 can pass several source frames: a step of 2 calls
            // next() twice per output frame.
            while (s->pos >= 1.0 && !s->done) {
                s->pos -= 1.0;
                if (!s->next()) s->done = true;
            }
        }
    }
}

std::size_t MusicStreams::heldBytes() const {
    std::lock_guard lock(mutex_);
    std::size_t n = 0;
    for (const auto& [id, s] : streams_) n += s->block.size() * sizeof(short) + s->stateBytes;
    return n;
}

}  // namespace frontends::sdl

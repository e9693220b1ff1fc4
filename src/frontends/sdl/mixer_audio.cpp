/*
 * Plays a voice by one of two routes: a looping Ogg Vorbis file is streamed through the music
 * hook, and other clips are decoded whole and started on a mixing channel. play() tries the stream
 * first, then the chunk, and parks the voice in pending_ while the device or the clip is not there
 * yet; pump() later sends parked voices down the same routes. The reading thread takes names from
 * toRead_ and leaves chunks in read_, both under mutex_, and ready() moves them on to chunks_,
 * which the main thread uses without a lock.
 */
#include "frontends/sdl/mixer_audio.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <type_traits>

#include "engine/log.h"
#include "frontends/sdl/quiet_stderr.h"

namespace frontends::sdl {
namespace {
constexpr int kChannels = 32;

// SDL_mixer, loaded when first needed rather than with the app: its decoders
// bring a score of libraries whose loading would hold up every start (see
// openAfterFirstFrame). Only its header's types are used at build time.
struct Mixer {
    decltype(&::Mix_Init) init = nullptr;
    decltype(&::Mix_Quit) quit = nullptr;
    decltype(&::Mix_OpenAudio) openAudio = nullptr;
    decltype(&::Mix_CloseAudio) closeAudio = nullptr;
    decltype(&::Mix_AllocateChannels) allocateChannels = nullptr;
    decltype(&::Mix_LoadWAV_RW) loadWavRw = nullptr;
    decltype(&::Mix_FreeChunk) freeChunk = nullptr;
    decltype(&::Mix_PlayChannelTimed) playChannelTimed = nullptr;
    decltype(&::Mix_HaltChannel) haltChannel = nullptr;
    decltype(&::Mix_Volume) volume = nullptr;
    decltype(&::Mix_Playing) playing = nullptr;
    decltype(&::Mix_GroupAvailable) groupAvailable = nullptr;
    decltype(&::Mix_HookMusic) hookMusic = nullptr;
    decltype(&::Mix_QuerySpec) querySpec = nullptr;
    std::string error;  // why it is not there
    bool ok = false;
};

// The static is filled once, by whichever thread comes first, and a second caller waits for it. A
// failure is kept too and not tried again. The library is not unloaded, so the pointers stay valid
// until the process ends.
const Mixer& mixer() {
    static const Mixer m = [] {
        Mixer x;
        void* library = SDL_LoadObject("libSDL2_mixer-2.0.so.0");
        if (!library) {
            x.error = std::string("SDL_mixer is not installed (") + SDL_GetError() + ")";
            return x;
        }
        // One missing function makes the whole library count as absent, so callers check ok once
        // and not each pointer.
        bool all = true;
        const auto take = [&](auto& fn, const char* name) {
            fn = reinterpret_cast<std::remove_reference_t<decltype(fn)>>(SDL_LoadFunction(library, name));
            all = all && fn;
        };
        take(x.init, "Mix_Init");
        take(x.quit, "Mix_Quit");
        take(x.openAudio, "Mix_OpenAudio");
        take(x.closeAudio, "Mix_CloseAudio");
        take(x.allocateChannels, "Mix_AllocateChannels");
        take(x.loadWavRw, "Mix_LoadWAV_RW");
        take(x.freeChunk, "Mix_FreeChunk");
        take(x.playChannelTimed, "Mix_PlayChannelTimed");
        take(x.haltChannel, "Mix_HaltChannel");
        take(x.volume, "Mix_Volume");
        take(x.playing, "Mix_Playing");
        take(x.groupAvailable, "Mix_GroupAvailable");
        take(x.hookMusic, "Mix_HookMusic");
        take(x.querySpec, "Mix_QuerySpec");
        x.ok = all;
        if (!all) x.error = "SDL_mixer lacks a function the app uses";
        return x;
    }();
    return m;
}

// Clamped because Mix_Volume takes a negative value as a question, not a setting. With a maximum
// of 128, 0.5 gives 64 and 1.7 gives 128.
int mixVolume(float v) {
    return static_cast<int>(std::lround(std::clamp(v, 0.0f, 1.0f) * MIX_MAX_VOLUME));
}
}  // namespace

bool MixerAudio::openDevice(std::string& error) {
    const Mixer& mix = mixer();
    if (!mix.ok) {
        error = mix.error;
        return false;
    }
    bool ok;
    {
        QuietStderr quiet;
        ok = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
        if (!ok) {
            error = SDL_GetError();
            return false;
        }
        mix.init(MIX_INIT_OGG);
        ok = mix.openAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) == 0;
    }
    if (!ok) {
        // The message is copied before the clean-up calls, which may replace it.
        error = SDL_GetError();
        mix.quit();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    mix.allocateChannels(kChannels);
    return true;
}

std::unique_ptr<MixerAudio> MixerAudio::open(std::filesystem::path assets, std::string& error,
                                             bool readInBackground) {
    if (!openDevice(error)) return nullptr;
    return std::unique_ptr<MixerAudio>(new MixerAudio(std::move(assets), readInBackground, Device::Open));
}

std::unique_ptr<MixerAudio> MixerAudio::openAfterFirstFrame(
    std::filesystem::path assets, std::function<void(const std::string&)> noDevice, bool loadNow) {
    std::unique_ptr<MixerAudio> m(new MixerAudio(std::move(assets), true, Device::Waiting, loadNow));
    m->noDevice_ = std::move(noDevice);
    return m;
}

// The flag changes under the lock so that the reading thread cannot miss the wake between its
// check and its wait. When opened with loadNow false, this must be called before the second
// pump(), which blocks until the library is loaded.
void MixerAudio::loadLibrary() {
    {
        std::lock_guard lock(mutex_);
        mayLoad_ = true;
    }
    wake_.notify_all();
}

MixerAudio::MixerAudio(std::filesystem::path assets, bool readInBackground, Device device, bool loadNow)
    : background_(readInBackground), device_(device), assets_(std::move(assets)), owners_(kChannels, 0),
      sounding_(kChannels, nullptr) {
    mayLoad_ = loadNow;
    if (device_ == Device::Open) setUpStreaming();
    // Started in the body, when every member is built: reader_ is declared before assets_, which
    // the thread reads.
    if (background_) reader_ = std::thread([this] { readLoop(); });
}

// Asks what the device was really opened with, since the rate and channels may differ from those
// requested. On an early return music_ stays null and stream() declines every voice, so music
// takes the chunk route.
void MixerAudio::setUpStreaming() {
    const Mixer& mix = mixer();
    int rate = 0, channels = 0;
    Uint16 format = 0;
    // Signed 16-bit samples only; anything else keeps music decoded whole.
    if (mix.querySpec(&rate, &format, &channels) == 0 || format != AUDIO_S16SYS || channels < 1 || channels > 2)
        return;
    music_ = std::make_unique<MusicStreams>(rate, channels);
    mix.hookMusic([](void* self, Uint8* out, int bytes) {
        auto* m = static_cast<MusicStreams*>(self);
        // SDL counts bytes and mix() counts frames: 4096 bytes of 16-bit stereo are 1024 frames.
        m->mix(reinterpret_cast<std::int16_t*>(out), bytes / (2 * m->channels()));
    }, music_.get());
}

// False means the voice is not taken here and the caller goes on to the chunk route. "theme" is
// tried as theme.ogg; a looping .wav or a missing file is declined.
bool MixerAudio::stream(int id, const std::string& clip, float volume, bool loop) {
    if (!music_ || !loop) return false;
    std::filesystem::path file = assets_ / clip;
    if (!file.has_extension()) file += ".ogg";
    if (file.extension() != ".ogg") return false;
    std::error_code ec;
    if (!std::filesystem::is_regular_file(file, ec)) return false;
    return music_->start(id, file, volume, loop);
}

bool MixerAudio::streaming(int id) const { return music_ && music_->sounding(id); }

std::size_t MixerAudio::heldBytes() const {
    std::size_t n = music_ ? music_->heldBytes() : 0;
    for (const auto& [name, c] : chunks_)
        if (c) n += c->alen;
    return n;
}

MixerAudio::~MixerAudio() {
    if (reader_.joinable()) {
        {
            std::lock_guard lock(mutex_);
            stop_ = true;
        }
        wake_.notify_all();
        reader_.join();
    }
    // Clips are asked for only once the device is open, so before that there is nothing to free or
    // close.
    if (device_ != Device::Open) return;
    const Mixer& mix = mixer();
    for (auto& [name, c] : read_)
        if (c) mix.freeChunk(c);
    // The hook holds a raw pointer to music_, so it is removed before the streams are destroyed.
    // Likewise the channels are halted before their chunks are freed.
    if (music_) mix.hookMusic(nullptr, nullptr);
    music_.reset();
    mix.haltChannel(-1);
    for (auto& [name, c] : chunks_)
        if (c) mix.freeChunk(c);
    mix.closeAudio();
    mix.quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

// Static because both the main and the reading thread call it. "hit" tries hit.ogg and then
// hit.wav, while "hit.wav" tries only itself; null when none loads.
Mix_Chunk* MixerAudio::read(const std::filesystem::path& assets, const std::string& clip) {
    std::vector<std::filesystem::path> candidates;
    std::filesystem::path given = assets / clip;
    if (given.has_extension())
        candidates.push_back(given);
    else
        candidates = {std::filesystem::path(given) += ".ogg",
                      std::filesystem::path(given) += ".wav"};
    Mix_Chunk* c = nullptr;
    for (auto& p : candidates)
        if ((c = mixer().loadWavRw(SDL_RWFromFile(p.string().c_str(), "rb"), 1))) break;
    return c;
}

// A null result is stored as well, so a missing clip is searched for and logged once.
Mix_Chunk* MixerAudio::chunk(const std::string& clip) {
    auto it = chunks_.find(clip);
    if (it != chunks_.end()) return it->second;
    Mix_Chunk* c = read(assets_, clip);
    if (!c)
        engine::Log::debug("sound clip \"" + clip + "\" not found in " + assets_.string() +
                           "; it plays silence");
    chunks_.emplace(clip, c);
    return c;
}

bool MixerAudio::ready(const std::string& clip) {
    if (chunks_.count(clip)) return true;
    std::lock_guard lock(mutex_);
    if (auto it = read_.find(clip); it != read_.end()) {
        if (!it->second)
            engine::Log::debug("sound clip \"" + clip + "\" not found in " + assets_.string() +
                               "; it plays silence");
        chunks_.emplace(clip, it->second);
        read_.erase(it);
        return true;
    }
    // A name stays in toRead_ while it is being decoded, so asking again each frame does not queue
    // it twice.
    if (std::find(toRead_.begin(), toRead_.end(), clip) == toRead_.end()) {
        toRead_.push_back(clip);
        wake_.notify_one();
    }
    return false;
}

// The reading thread: decodes clips as they are asked for.
void MixerAudio::readLoop() {
    if (device_ == Device::Waiting) {
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [this] { return mayLoad_ || stop_; });
            if (stop_) return;
        }
        // Loaded without holding mutex_, so the main thread can still take the lock during a slow
        // load.
        mixer();
        std::lock_guard lock(mutex_);
        libraryLoaded_ = true;
        loaded_.notify_all();
    }
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] { return stop_ || !toRead_.empty(); });
        if (stop_) {
            // SDL keeps an error message per thread (a clip that is not an
            // .ogg sets one); a thread SDL did not start frees its own.
            SDL_TLSCleanup();
            return;
        }
        // A copy, because ready() may append to toRead_ and move its strings while the lock is
        // released for decoding.
        const std::string clip = toRead_.front();
        lock.unlock();
        Mix_Chunk* c = read(assets_, clip);
        lock.lock();
        // The front is still this clip, as ready() only appends. Leaving the queue and entering
        // read_ under one lock means ready() always finds the clip in one of them and does not ask
        // for it again.
        toRead_.erase(toRead_.begin());
        read_[clip] = c;
    }
}

void MixerAudio::pump() {
    if (device_ == Device::Waiting) {
        // The first frame goes up without waiting for the library.
        if (++pumps_ < 2) return;
        {
            std::unique_lock lock(mutex_);
            loaded_.wait(lock, [this] { return libraryLoaded_; });
        }
        std::string error;
        device_ = openDevice(error) ? Device::Open : Device::Missing;
        if (device_ == Device::Missing) {
            pending_.clear();
            if (noDevice_) noDevice_(error);
            return;
        }
        // Done before the parked voices are started, so that waiting music is streamed and not
        // decoded whole.
        setUpStreaming();
    }
    if (device_ != Device::Open) return;
    for (auto it = pending_.begin(); it != pending_.end();) {
        if (stream(it->first, it->second.clip, it->second.volume, it->second.loop)) {
            it = pending_.erase(it);
            continue;
        }
        if (!ready(it->second.clip)) {
            ++it;
            continue;
        }
        const int id = it->first;
        const Pending p = it->second;
        it = pending_.erase(it);
        // After ready() the entry exists; it is null for a missing clip, whose voice is then
        // simply dropped.
        if (Mix_Chunk* c = chunks_[p.clip]) start(id, c, p.volume, p.loop);
    }
}

int MixerAudio::channelOf(int id) const {
    auto it = channels_.find(id);
    if (it == channels_.end()) return -1;
    const int ch = it->second;
    // Entries in channels_ outlive their sound. If voice 5 ended on channel 3 and voice 9 took it
    // over, owners_[3] is 9 and voice 5 gets -1.
    return owners_[static_cast<std::size_t>(ch)] == id && mixer().playing(ch) ? ch : -1;
}

void MixerAudio::play(int id, std::string_view, std::string_view clip, float volume, bool loop) {
    // Clears the id from the pending voices, the streams and the channels, so that one id never
    // sounds twice.
    stop(id, {});
    if (device_ == Device::Missing) return;
    const std::string name(clip);
    if (device_ == Device::Waiting) {
        pending_[id] = {name, volume, loop};
        return;
    }
    if (stream(id, name, volume, loop)) return;
    if (background_ && !ready(name)) {
        pending_[id] = {name, volume, loop};
        return;
    }
    if (Mix_Chunk* c = chunk(name)) start(id, c, volume, loop);
}

void MixerAudio::start(int id, Mix_Chunk* c, float volume, bool loop) {
    const Mixer& mix = mixer();
    int ch = mix.groupAvailable(-1);
    if (ch < 0) {
        // Every channel busy: make room rather than drop the newest sound.
        owners_.resize(owners_.size() * 2, 0);
        mix.allocateChannels(static_cast<int>(owners_.size()));
        ch = mix.groupAvailable(-1);
    }
    // The volume first, so that not one buffer sounds at the old one.
    if (ch >= 0) mix.volume(ch, mixVolume(volume));
    if (ch < 0 || mix.playChannelTimed(ch, c, loop ? -1 : 0, -1) < 0) return;
    channels_[id] = ch;
    owners_[static_cast<std::size_t>(ch)] = id;
    if (sounding_.size() < owners_.size()) sounding_.resize(owners_.size(), nullptr);
    sounding_[static_cast<std::size_t>(ch)] = c;
    // Only the chunk is passed in, so its name is found by pointer. uses_ serves as a clock that
    // orders clips by their last start.
    for (const auto& [name, chunk] : chunks_)
        if (chunk == c) used_[name] = ++uses_;
    trim();
}

// Collects the clips that no channel plays and no voice waits for, then frees them, oldest start
// first, until the rest fits in kSpareBytes. With idle clips of 5, 3 and 2 MiB, oldest first, the
// 10 MiB exceed 8; freeing the first leaves 5 and ends the loop.
void MixerAudio::trim() {
    const Mixer& mix = mixer();
    std::vector<std::pair<std::uint64_t, std::string>> idle;
    std::size_t spare = 0;
    for (const auto& [name, c] : chunks_) {
        if (!c) continue;
        bool playing = pending_.end() != std::find_if(pending_.begin(), pending_.end(),
                                                      [&](const auto& p) { return p.second.clip == name; });
        // sounding_ keeps a clip after it has finished, so the channel must also be playing now.
        for (std::size_t ch = 0; ch < sounding_.size() && !playing; ++ch)
            playing = sounding_[ch] == c && mix.playing(static_cast<int>(ch));
        if (playing) continue;
        idle.emplace_back(used_[name], name);
        spare += c->alen;
    }
    std::sort(idle.begin(), idle.end());
    for (const auto& [when, name] : idle) {
        if (spare <= kSpareBytes) break;
        Mix_Chunk* c = chunks_[name];
        spare -= c->alen;
        // Stale pointers are cleared because a later chunk may get the same address and seem to be
        // playing.
        for (Mix_Chunk*& s : sounding_)
            if (s == c) s = nullptr;
        mix.freeChunk(c);
        chunks_.erase(name);
        used_.erase(name);
    }
}

void MixerAudio::stop(int id, std::string_view) {
    pending_.erase(id);
    if (music_) music_->stop(id);
    auto it = channels_.find(id);
    if (it == channels_.end()) return;
    const int ch = it->second;
    channels_.erase(it);
    // A channel that finished may already sound another voice.
    if (owners_[static_cast<std::size_t>(ch)] == id) {
        owners_[static_cast<std::size_t>(ch)] = 0;
        mixer().haltChannel(ch);
        trim();
    }
}

void MixerAudio::setVolume(int id, float volume) {
    if (auto p = pending_.find(id); p != pending_.end()) p->second.volume = volume;
    if (music_) music_->setVolume(id, volume);
    auto it = channels_.find(id);
    // Without the owner check, a finished voice would change the volume of the one now on its old
    // channel.
    if (it == channels_.end() || owners_[static_cast<std::size_t>(it->second)] != id) return;
    mixer().volume(it->second, mixVolume(volume));
}

}  // namespace frontends::sdl

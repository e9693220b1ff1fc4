#include "frontends/sdl/mixer_audio.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>

#include "engine/log.h"
#include "frontends/sdl/quiet_stderr.h"

namespace frontends::sdl {
namespace {
constexpr int kChannels = 32;

int mixVolume(float v) {
    return static_cast<int>(std::lround(std::clamp(v, 0.0f, 1.0f) * MIX_MAX_VOLUME));
}
}  // namespace

std::unique_ptr<MixerAudio> MixerAudio::open(std::filesystem::path assets, std::string& error) {
    bool ok;
    {
        QuietStderr quiet;
        ok = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
        if (!ok) {
            error = SDL_GetError();
            return nullptr;
        }
        Mix_Init(MIX_INIT_OGG);
        ok = Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) == 0;
    }
    if (!ok) {
        error = Mix_GetError();
        Mix_Quit();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return nullptr;
    }
    Mix_AllocateChannels(kChannels);
    return std::unique_ptr<MixerAudio>(new MixerAudio(std::move(assets)));
}

MixerAudio::MixerAudio(std::filesystem::path assets)
    : assets_(std::move(assets)), owners_(kChannels, 0) {}

MixerAudio::~MixerAudio() {
    Mix_HaltChannel(-1);
    for (auto& [name, c] : chunks_)
        if (c) Mix_FreeChunk(c);
    Mix_CloseAudio();
    Mix_Quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

Mix_Chunk* MixerAudio::chunk(const std::string& clip) {
    auto it = chunks_.find(clip);
    if (it != chunks_.end()) return it->second;
    std::vector<std::filesystem::path> candidates;
    std::filesystem::path given = assets_ / clip;
    if (given.has_extension())
        candidates.push_back(given);
    else
        candidates = {std::filesystem::path(given) += ".ogg",
                      std::filesystem::path(given) += ".wav"};
    Mix_Chunk* c = nullptr;
    for (auto& p : candidates)
        if ((c = Mix_LoadWAV(p.string().c_str()))) break;
    if (!c)
        engine::Log::debug("sound clip \"" + clip + "\" not found as " + candidates[0].string() +
                           "; it plays silence");
    chunks_.emplace(clip, c);
    return c;
}

int MixerAudio::channelOf(int id) const {
    auto it = channels_.find(id);
    if (it == channels_.end()) return -1;
    const int ch = it->second;
    return owners_[static_cast<std::size_t>(ch)] == id && Mix_Playing(ch) ? ch : -1;
}

void MixerAudio::play(int id, std::string_view, std::string_view clip, float volume, bool loop) {
    stop(id, {});
    Mix_Chunk* c = chunk(std::string(clip));
    if (!c) return;
    int ch = Mix_GroupAvailable(-1);
    if (ch < 0) {
        // Every channel busy: make room rather than drop the newest sound.
        owners_.resize(owners_.size() * 2, 0);
        Mix_AllocateChannels(static_cast<int>(owners_.size()));
        ch = Mix_GroupAvailable(-1);
    }
    // The volume first, so that not one buffer sounds at the old one.
    if (ch >= 0) Mix_Volume(ch, mixVolume(volume));
    if (ch < 0 || Mix_PlayChannel(ch, c, loop ? -1 : 0) < 0) return;
    channels_[id] = ch;
    owners_[static_cast<std::size_t>(ch)] = id;
}

void MixerAudio::stop(int id, std::string_view) {
    auto it = channels_.find(id);
    if (it == channels_.end()) return;
    const int ch = it->second;
    channels_.erase(it);
    // A channel that finished may already sound another voice.
    if (owners_[static_cast<std::size_t>(ch)] == id) {
        owners_[static_cast<std::size_t>(ch)] = 0;
        Mix_HaltChannel(ch);
    }
}

void MixerAudio::setVolume(int id, float volume) {
    auto it = channels_.find(id);
    if (it == channels_.end() || owners_[static_cast<std::size_t>(it->second)] != id) return;
    Mix_Volume(it->second, mixVolume(volume));
}

}  // namespace frontends::sdl

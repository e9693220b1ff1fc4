#pragma once
// Sound through SDL_mixer: every voice on a mixing channel of its own, its
// clip read once from the assets folder (NAME.ogg, else NAME.wav; or NAME as
// given when it has an extension). A clip that is missing is reported once
// and its voice plays silence.

#include <SDL_mixer.h>

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/platform.h"

namespace frontends::sdl {

class MixerAudio final : public engine::AudioOutput {
public:
    // Opens the audio device; null and `error` set when there is none.
    static std::unique_ptr<MixerAudio> open(std::filesystem::path assets, std::string& error);
    ~MixerAudio() override;
    MixerAudio(const MixerAudio&) = delete;
    MixerAudio& operator=(const MixerAudio&) = delete;

    void play(int id, std::string_view name, std::string_view clip, float volume,
              bool loop) override;
    void stop(int id, std::string_view name) override;
    void setVolume(int id, float volume) override;

    // The voice's channel while it sounds, else -1.
    int channelOf(int id) const;

private:
    explicit MixerAudio(std::filesystem::path assets);
    Mix_Chunk* chunk(const std::string& clip);

    std::filesystem::path assets_;
    std::map<std::string, Mix_Chunk*> chunks_;  // null: missing, reported
    std::map<int, int> channels_;               // voice -> channel
    std::vector<int> owners_;                   // channel -> voice that last took it
};

}  // namespace frontends::sdl

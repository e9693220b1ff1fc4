#pragma once
// Sound through SDL_mixer: every voice on a mixing channel of its own, its
// clip read once from the assets folder (NAME.ogg, else NAME.wav; or NAME as
// given when it has an extension). A clip that is missing is reported once
// and its voice plays silence.
//
// Music (a looping voice of an Ogg Vorbis clip) is not decoded whole: it is
// streamed, decoded a block at a time as the device asks (MusicStreams).
// Other clips are decoded whole, and a clip is kept while a channel plays it, and past that only the clips used
// last, within kSpareBytes, so that memory does not grow with every track of
// a day; a clip let go is read again when it is next played.
//
// Opened to read in the background, a clip not yet read is read by a thread
// of its own and its voice starts at the first pump() after (a music track
// takes a tenth of a second to decode: the frame does not wait for it).


#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/platform.h"
#include "frontends/sdl/music_stream.h"

struct Mix_Chunk;  // SDL_mixer's, seen only by the .cpp

namespace frontends::sdl {

class MixerAudio final : public engine::AudioOutput {
public:
    // Opens the audio device; null and `error` set when there is none.
    static std::unique_ptr<MixerAudio> open(std::filesystem::path assets, std::string& error,
                                            bool readInBackground = false);
    // Sound that does not hold up the first frame: SDL_mixer (loaded at run
    // time, not with the app: its decoders bring a score of libraries) is
    // loaded by the reading thread meanwhile, and the device opened at the
    // second pump(), on the thread that pumps. Voices asked for before wait
    // as for a clip not yet read. Without a device `noDevice` hears why,
    // once, and every voice plays silence. With `loadNow` false the library
    // waits for loadLibrary() (loading it holds up every thread that starts
    // meanwhile).
    static std::unique_ptr<MixerAudio> openAfterFirstFrame(
        std::filesystem::path assets, std::function<void(const std::string&)> noDevice,
        bool loadNow = true);
    void loadLibrary();
    ~MixerAudio() override;
    MixerAudio(const MixerAudio&) = delete;
    MixerAudio& operator=(const MixerAudio&) = delete;

    void play(int id, std::string_view name, std::string_view clip, float volume,
              bool loop) override;
    void stop(int id, std::string_view name) override;
    void setVolume(int id, float volume) override;

    static constexpr std::size_t kSpareBytes = 8u << 20;

    // The voice's channel while it sounds, else -1.
    int channelOf(int id) const;

    // Whether the voice is music streamed as it plays (and still sounding).
    bool streaming(int id) const;
    // Bytes of decoded clips held now, and of the streamed music's state.
    std::size_t heldBytes() const;

    // Main thread, once per frame: starts the voices whose clips are read now.
    void pump();
    bool waiting() const { return !pending_.empty(); }

private:
    enum class Device { Open, Waiting, Missing };
    MixerAudio(std::filesystem::path assets, bool readInBackground, Device device, bool loadNow = true);
    static bool openDevice(std::string& error);
    static Mix_Chunk* read(const std::filesystem::path& assets, const std::string& clip);
    Mix_Chunk* chunk(const std::string& clip);  // reads it now, or finds it read
    bool ready(const std::string& clip);        // background: asks for it when not read yet
    void start(int id, Mix_Chunk* c, float volume, bool loop);
    // Streams the voice when it is music and streaming is set up; false otherwise.
    bool stream(int id, const std::string& clip, float volume, bool loop);
    void setUpStreaming();
    void readLoop();
    // Frees the clips no channel plays beyond kSpareBytes, least recently used first.
    void trim();

    struct Pending {
        std::string clip;
        float volume;
        bool loop;
    };
    bool background_;
    Device device_;
    int pumps_ = 0;
    std::function<void(const std::string&)> noDevice_;
    std::map<int, Pending> pending_;  // voices waiting for their clip (or the device)

    // Shared with the reading thread.
    std::mutex mutex_;
    std::condition_variable wake_;
    std::vector<std::string> toRead_;
    std::map<std::string, Mix_Chunk*> read_;  // read by the thread, not yet taken
    bool stop_ = false;
    bool libraryLoaded_ = false;
    bool mayLoad_ = true;
    std::condition_variable loaded_;
    std::thread reader_;

    std::filesystem::path assets_;
    std::map<std::string, Mix_Chunk*> chunks_;  // null: missing, reported
    std::map<int, int> channels_;               // voice -> channel
    std::vector<int> owners_;                   // channel -> voice that last took it
    std::vector<Mix_Chunk*> sounding_;          // channel -> clip it last started
    std::map<std::string, std::uint64_t> used_; // clip -> when last started
    std::uint64_t uses_ = 0;
    std::unique_ptr<MusicStreams> music_;
};

}  // namespace frontends::sdl

#pragma once
// Sound: the music keeper. Every music object carries one. The first that
// wakes while no keeper is registered becomes the keeper and has its object
// kept across screen loads, so its track plays on over the following pages;
// one that wakes while a keeper is registered removes its own object. Either
// way the wake starts a 1 s rise to full volume on the music found by name:
// the active object named "BGM" and the first sound player on it or its
// children (kept objects are looked up first).
//
// Which keeper is registered outlives the screens: it is the game's, a
// MusicKeeper that whoever composes the game owns and every Sound is given.

#include <string>

#include "engine/component.h"
#include "engine/object.h"
#include "engine/sound_player.h"

namespace staging {

class Sound;

// The keeper's state for one game (Sound.Instance and what the keeper last
// set): a new one has no keeper, music at the reader's full volume and a
// level of 0.
class MusicKeeper {
public:
    // The registered keeper, or null (also once its object is destroyed).
    Sound* Instance() const;
    // The kept music fades to silence over 1 s; it stays kept.
    void BGMFade();
    // The kept music ends at once and no keeper is registered any more.
    void DeleteInstance();

    // The reader's music volume (0 to 1): every volume the keeper sets is
    // multiplied by it. 1 unless the reader set it lower.
    void setMusicVolume(float v) { musicVolume_ = v; }
    // What the last rise or fade aimed at before the reader's volume: 1 for
    // music that plays on, 0 for music faded to silence.
    float musicLevel() const { return musicLevel_; }

private:
    friend class Sound;
    void tweenVolume(engine::Engine& engine, engine::SoundPlayer& player, float to);

    Sound* instance_ = nullptr;
    engine::ObjectHandle instanceObject_;
    float musicVolume_ = 1.0f;
    float musicLevel_ = 0.0f;
};

class Sound : public engine::ComponentOf<Sound> {
public:
    explicit Sound(MusicKeeper& keeper) : keeper_(keeper) {}

    void awake() override;  // the wake

    // The music player found by name, as the keeper finds it.
    static engine::SoundPlayer* findMusicPlayer(engine::Engine& engine);

private:
    friend class MusicKeeper;
    static void traceMusic(engine::Engine& engine, const char* event, const std::string& name);

    MusicKeeper& keeper_;
};

}  // namespace staging

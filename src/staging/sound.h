#pragma once
// Sound: the music keeper. Every music object carries one. The first that
// wakes while no keeper is registered becomes the keeper and has its object
// kept across screen loads, so its track plays on over the following pages;
// one that wakes while a keeper is registered removes its own object. Either
// way the wake starts a 1 s rise to full volume on the music found by name:
// the active object named "BGM" and the first sound player on it or its
// children (kept objects are looked up first).

#include "engine/component.h"
#include "engine/object.h"
#include "engine/sound_player.h"

namespace staging {

class Sound : public engine::ComponentOf<Sound> {
public:
    void awake() override;  // the wake

    // The registered keeper, or null (also once its object is destroyed).
    static Sound* Instance();
    // The kept music fades to silence over 1 s; it stays kept.
    static void BGMFade();
    // The kept music ends at once and no keeper is registered any more.
    static void DeleteInstance();

    static void reset();

    // The reader's music volume (0 to 1): every volume the keeper sets is
    // multiplied by it. 1 unless the reader set it lower.
    static void setMusicVolume(float v) { musicVolume_ = v; }
    // What the last rise or fade aimed at before the reader's volume: 1 for
    // music that plays on, 0 for music faded to silence.
    static float musicLevel() { return musicLevel_; }
    // The music player found by name, as the keeper finds it.
    static engine::SoundPlayer* findMusicPlayer(engine::Engine& engine);

private:
    static void tweenVolume(engine::Engine& engine, engine::SoundPlayer& player, float to);
    static void traceMusic(engine::Engine& engine, const char* event, const std::string& name);

    static Sound* instance_;
    static engine::ObjectHandle instanceObject_;
    static float musicVolume_;
    static float musicLevel_;
};

}  // namespace staging

#pragma once
// Plays a clip through the platform's audio output. With playOnEnable (the
// default) it starts when its object is switched on; it stops when switched
// off or destroyed.

#include <string>

#include "engine/binder.h"
#include "engine/component.h"

namespace engine {

class SoundPlayer : public ComponentOf<SoundPlayer> {
public:
    SoundPlayer();
    SoundPlayer(const SoundPlayer& other);

    void bind(Binder& b) override;
    void onEnable() override;
    void onDisable() override;

    void play();
    void stop();
    bool playing() const { return playing_; }

    float volume() const { return volume_; }
    void setVolume(float v);
    const std::string& clip() const { return clip_; }
    bool loop() const { return loop_; }
    int voiceId() const { return id_; }

private:
    std::string clip_;
    float volume_ = 1.0f;
    bool loop_ = false;
    bool playOnEnable_ = true;
    bool playing_ = false;
    int id_;
};

}  // namespace engine

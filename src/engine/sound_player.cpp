/*
 * Starts and stops one voice on the platform's audio output, following the enabling and disabling
 * of its component. The voice id ties together the play, stop and volume calls of one player, and
 * playing_ keeps stop and volume calls from reaching the output while nothing was started.
 */
#include "engine/sound_player.h"

#include <algorithm>

#include "engine/engine.h"

namespace engine {
namespace {
int nextVoiceId() {
    static int next = 0;
    return ++next;
}
}  // namespace

SoundPlayer::SoundPlayer() : id_(nextVoiceId()) {}

// A copy takes its own id, so its calls address a separate voice, and playing_ keeps its default
// false even when the source is sounding.
SoundPlayer::SoundPlayer(const SoundPlayer& other)
    : ComponentOf<SoundPlayer>(other),
      clip_(other.clip_),
      volume_(other.volume_),
      loop_(other.loop_),
      playOnEnable_(other.playOnEnable_),
      id_(nextVoiceId()) {}

void SoundPlayer::bind(Binder& b) {
    b.setting("clip", clip_);
    b.setting("volume", volume_);
    b.setting("loop", loop_);
    b.setting("playOnEnable", playOnEnable_);
    if (b.reading() && (volume_ < 0.0f || volume_ > 1.0f))
        b.error("volume", "must lie between 0 and 1");
}

void SoundPlayer::onEnable() {
    if (playOnEnable_) play();
}

void SoundPlayer::onDisable() { stop(); }

void SoundPlayer::play() {
    // Playing again restarts the clip: the output gets a stop before the second play.
    if (playing_) stop();
    playing_ = true;
    engine().platform().audio().play(id_, object().name(), clip_, volume_, loop_);
}

void SoundPlayer::stop() {
    if (!playing_) return;
    playing_ = false;
    engine().platform().audio().stop(id_, object().name());
}

void SoundPlayer::setVolume(float v) {
    v = std::clamp(v, 0.0f, 1.0f);
    if (v == volume_) return;
    volume_ = v;
    if (playing_) engine().platform().audio().setVolume(id_, volume_);
}

}  // namespace engine

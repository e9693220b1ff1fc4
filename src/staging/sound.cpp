/*
 * Keeps one music object alive through class-level state and moves its volume. A wake raises the
 * music, then either registers its object or removes it; fade and delete act on the registered
 * keeper and do nothing without one. The pointer and the object handle are set and cleared
 * together, and each volume change goes through one tween helper that applies the reader's volume.
 */
#include "staging/sound.h"

#include "engine/engine.h"
#include "story/state/story_state.h"

namespace staging {

Sound* Sound::instance_ = nullptr;
engine::ObjectHandle Sound::instanceObject_;
float Sound::musicVolume_ = 1.0f;
float Sound::musicLevel_ = 0.0f;

namespace {
constexpr float kMusicFadeSeconds = 1.0f;

// The music object a player belongs to: "BGM03" rather than its "BGM" child.
const std::string& musicObjectName(const engine::SoundPlayer& player) {
    const engine::Object& o = player.object();
    return o.parent() ? o.parent()->name() : o.name();
}

struct RegisterReset {
    RegisterReset() { story::addStateReset(&Sound::reset); }
} registerReset;
}  // namespace

// The handle is asked first because the raw pointer is not cleared when the object is destroyed
// elsewhere and would then dangle.
Sound* Sound::Instance() { return instanceObject_.lock() ? instance_ : nullptr; }

// Leaves musicVolume_ alone: it is the reader's setting, not story state.
void Sound::reset() {
    musicLevel_ = 0.0f;
    instance_ = nullptr;
    instanceObject_ = {};
}

engine::SoundPlayer* Sound::findMusicPlayer(engine::Engine& engine) {
    engine::Object* bgm = engine.find("BGM");
    return bgm ? bgm->getComponentInChildren<engine::SoundPlayer>() : nullptr;
}

void Sound::tweenVolume(engine::Engine& engine, engine::SoundPlayer& player, float to) {
    // Stored before scaling, so with a reader's volume of 0.5 a rise records 1 and tweens to 0.5.
    musicLevel_ = to;
    to *= musicVolume_;
    engine.tweens().volume(player, to, kMusicFadeSeconds);
    if (engine.trace().enabled())
        engine.trace().emit("volume", {{"name", musicObjectName(player)},
                                       {"to", to},
                                       {"duration", kMusicFadeSeconds}});
}

void Sound::traceMusic(engine::Engine& engine, const char* event, const std::string& name) {
    if (engine.trace().enabled()) engine.trace().emit("music", {{"event", event}, {"name", name}});
}

void Sound::awake() {
    engine::Engine& e = engine();
    // Comes before the keeper test, so a duplicate's wake also raises music that BGMFade lowered.
    if (auto* player = findMusicPlayer(e)) tweenVolume(e, *player, 1.0f);
    Sound* keeper = Instance();
    if (keeper && keeper != this) {
        traceMusic(e, "duplicate-removed", object().name());
        e.destroy(object());
        return;
    }
    instance_ = this;
    instanceObject_ = engine::ObjectHandle(&object());
    e.keepAcrossLoads(object());
    traceMusic(e, "keep", object().name());
}

void Sound::BGMFade() {
    Sound* keeper = Instance();
    if (!keeper) return;
    engine::Engine& e = keeper->engine();
    traceMusic(e, "fade", keeper->object().name());
    if (auto* player = findMusicPlayer(e)) tweenVolume(e, *player, 0.0f);
}

void Sound::DeleteInstance() {
    Sound* keeper = Instance();
    if (!keeper) return;
    engine::Engine& e = keeper->engine();
    traceMusic(e, "end", keeper->object().name());
    e.destroy(keeper->object());
    reset();
}

}  // namespace staging

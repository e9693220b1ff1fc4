/*
 * Keeps one music object playing across screens and moves its volume by tweens. Each Sound, on
 * waking, registers itself with the shared MusicKeeper or destroys its own object. Fading and
 * ending go through the keeper and do nothing when none is registered.
 */
#include "staging/sound.h"

#include "engine/engine.h"

namespace staging {

namespace {
constexpr float kMusicFadeSeconds = 1.0f;

// The music object a player belongs to: "BGM03" rather than its "BGM" child.
const std::string& musicObjectName(const engine::SoundPlayer& player) {
    const engine::Object& o = player.object();
    return o.parent() ? o.parent()->name() : o.name();
}
}  // namespace

// instance_ is a plain pointer and may dangle once its object is gone, so it is handed out only
// while the handle still locks.
Sound* MusicKeeper::Instance() const { return instanceObject_.lock() ? instance_ : nullptr; }

engine::SoundPlayer* Sound::findMusicPlayer(engine::Engine& engine) {
    engine::Object* bgm = engine.find("BGM");
    return bgm ? bgm->getComponentInChildren<engine::SoundPlayer>() : nullptr;
}

void MusicKeeper::tweenVolume(engine::Engine& engine, engine::SoundPlayer& player, float to) {
    // The level is stored before scaling: at a reader's volume of 0.5, a rise to 1 stores 1 and
    // tweens to 0.5.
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
    // Comes before the duplicate check, so a duplicate's wake also lifts kept music that BGMFade()
    // had silenced.
    if (auto* player = findMusicPlayer(e)) keeper_.tweenVolume(e, *player, 1.0f);
    Sound* keeper = keeper_.Instance();
    if (keeper && keeper != this) {
        traceMusic(e, "duplicate-removed", object().name());
        e.destroy(object());
        return;
    }
    keeper_.instance_ = this;
    keeper_.instanceObject_ = engine::ObjectHandle(&object());
    e.keepAcrossLoads(object());
    traceMusic(e, "keep", object().name());
}

void MusicKeeper::BGMFade() {
    Sound* keeper = Instance();
    if (!keeper) return;
    engine::Engine& e = keeper->engine();
    Sound::traceMusic(e, "fade", keeper->object().name());
    if (auto* player = Sound::findMusicPlayer(e)) tweenVolume(e, *player, 0.0f);
}

void MusicKeeper::DeleteInstance() {
    Sound* keeper = Instance();
    if (!keeper) return;
    engine::Engine& e = keeper->engine();
    Sound::traceMusic(e, "end", keeper->object().name());
    e.destroy(keeper->object());
    // As a new keeper's: the reader's volume stays.
    musicLevel_ = 0.0f;
    // Cleared at once, so the next Sound to wake finds no keeper and registers itself.
    instance_ = nullptr;
    instanceObject_ = {};
}

}  // namespace staging

/*
 * Slides its object up a little each frame until its top meets a limit, and handles entering and
 * leaving the credits screen. The name stored in the play state by open is what close later reads,
 * so it outlasts the screen change.
 */
#include "screens/credits_roll.h"

#include "engine/engine.h"

namespace screens {

void CreditsRoll::open(engine::Engine& engine, PlayState& state) {
    // Opening the credits from the credits keeps the earlier name; otherwise close would lead back
    // to this same screen.
    if (engine.screenName() != "Credits") state.creditsOpenedFrom = engine.screenName();
    engine.loadScreen("Credits");
}

void CreditsRoll::close(engine::Engine& engine, const PlayState& state) {
    const std::string& from = state.creditsOpenedFrom;
    engine.loadScreen(from.empty() ? "StartAdmob" : from);
}

void CreditsRoll::bind(engine::Binder& b) {
    b.setting("speed", speed);
    b.setting("stopAt", stopAt);
    if (b.reading() && speed <= 0.0f) b.error("speed", "the roll must rise: give a speed above 0");
}

void CreditsRoll::start() {
    auto& trace = engine().trace();
    if (trace.enabled()) trace.emit("credits", {{"event", "start"}});
}

engine::ClockTime CreditsRoll::nextChange() const {
    return finished_ ? engine::kNoChange : engine().time();
}

void CreditsRoll::update() {
    if (finished_) return;
    engine::Object& roll = object();
    engine::Vec2 at = roll.offset();
    at.y -= speed * engine().deltaTime();
    const float top = roll.rect().y + at.y;
    if (top <= stopAt) {
        // A long frame can overshoot, so the offset is set exactly: a layout top of 900 and stopAt
        // 0 give -900.
        at.y = stopAt - roll.rect().y;
        finished_ = true;
    }
    roll.setOffset(at);
    if (finished_) {
        auto& trace = engine().trace();
        if (trace.enabled()) trace.emit("credits", {{"event", "end"}});
    }
}

}  // namespace screens

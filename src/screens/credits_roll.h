#pragma once
// CreditsRoll: the staff roll of the screen "Credits". Its object (the roll:
// the credits' labels) rises by itself at `speed` canvas pixels a second from
// where the layout puts it until its top reaches `stopAt`, and stays there.
// "閉じる" (CreditsClose) goes back to the screen the roll was opened from.

#include <string>

#include "engine/binder.h"
#include "engine/component.h"
#include "engine/engine.h"
#include "screens/play_state.h"

namespace screens {

class CreditsRoll : public engine::ComponentOf<CreditsRoll> {
public:
    float speed = 60.0f;
    float stopAt = 0.0f;

    // The roll opens over the screen shown now, which `close` goes back to
    // (the game's creditsOpenedFrom).
    static void open(engine::Engine& engine, PlayState& state);
    static void close(engine::Engine& engine, const PlayState& state);

    void bind(engine::Binder& b) override;
    void start() override;
    void update() override;
    // Every frame while the roll rises.
    engine::ClockTime nextChange() const override;


private:
    bool finished_ = false;
};

}  // namespace screens

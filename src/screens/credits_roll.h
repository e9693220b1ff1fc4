#pragma once
// CreditsRoll: the staff roll of the screen "Credits". Its object (the roll:
// the credits' labels) rises by itself at `speed` canvas pixels a second from
// where the layout puts it until its top reaches `stopAt`, and stays there.
// "閉じる" (CreditsClose) goes back to the screen the roll was opened from.

#include <string>

#include "engine/binder.h"
#include "engine/component.h"
#include "engine/engine.h"

namespace screens {

class CreditsRoll : public engine::ComponentOf<CreditsRoll> {
public:
    float speed = 60.0f;
    float stopAt = 0.0f;

    // Class-level: the screen the roll was opened from.
    static std::string OpenedFrom;
    static void open(engine::Engine& engine);
    static void close(engine::Engine& engine);

    void bind(engine::Binder& b) override;
    void start() override;
    void update() override;
    // Every frame while the roll rises.
    engine::ClockTime nextChange() const override;


private:
    bool finished_ = false;
};

}  // namespace screens

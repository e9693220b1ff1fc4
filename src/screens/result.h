#pragma once
// Result: controller of the screen "Result" that closes every run. It shows
// whether the day was cleared, unlocks the next day on a first clear, shows
// the unlocked days' buttons, and carries out a pending retry 1 s after it
// was asked for.

#include <string>

#include "engine/binder.h"
#include "engine/component.h"
#include "engine/label.h"
#include "engine/trace.h"
#include "screens/play_state.h"

namespace screens {

class Result : public engine::ComponentOf<Result> {
public:
    explicit Result(PlayState& state) : ResultF(state.story.result.ResultF), state_(state) {}

    // The game's Result.ResultF (story/state/result_state.h).
    bool& ResultF;

    engine::ObjectRef FadeStart;
    engine::ComponentRef<engine::Label> ImaTxt;
    engine::ObjectRef Yarinaoshi;
    // The buttons "Day2", "Day3", ... of the days after the first, found by
    // name on the screen, one per day of the story (day 1's is always there
    // and needs no switching; the layout repeats one button per day).
    // `lumitera check` refuses a layout without them.
    // The ending line beside the fixed text, and the staff roll's button
    // (screens/result_ending.h); the layout may leave them out.
    engine::ComponentRef<engine::Label> EndingTitle;
    engine::ComponentRef<engine::Label> EndingCount;
    engine::ObjectRef Credits;

    float T1 = 1.0f;  // counts down only while a retry is pending

    void bind(engine::Binder& b) override;
    void start() override;
    void update() override;
    // Until the run's retry takes the reader back by itself.
    engine::ClockTime nextChange() const override;

    // "1日目\nゲームクリア" ... for each day.
    static std::u16string clearText(int day);
    static std::u16string gameOverText(int day);

private:
    static std::string dayButtonName(int day);
    engine::Object* dayButton(int day) const;  // day 2 ..; null when the layout has none
    void traceResult(const engine::TraceFields& ending);
    void endMusic();
    bool interstitialLoaded() const;
    void showInterstitial();

    PlayState& state_;
};

}  // namespace screens

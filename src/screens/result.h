#pragma once
// Result: controller of the screen "Result" that closes every run. It shows
// whether the day was cleared, unlocks the next day on a first clear, shows
// the unlocked days' buttons, and carries out a pending retry 1 s after it
// was asked for.

#include <array>

#include "engine/binder.h"
#include "engine/component.h"
#include "engine/label.h"
#include "story/state/result_state.h"
#include "story/model/story_shape.h"
#include "engine/trace.h"

namespace screens {

class Result : public engine::ComponentOf<Result>, public story::ResultState {
public:
    engine::ObjectRef FadeStart;
    engine::ComponentRef<engine::Label> ImaTxt;
    engine::ObjectRef Yarinaoshi;
    // The buttons "Day2" .. of the days after the first (day 1's is always
    // there and needs no switching).
    std::array<engine::ObjectRef, story::kDayCount - 1> DayButtons;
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
    engine::ObjectRef& dayButton(int day);  // day 2 ..
    void traceResult(const engine::TraceFields& ending);
    void endMusic();
    bool interstitialLoaded() const;
    void showInterstitial();
};

}  // namespace screens

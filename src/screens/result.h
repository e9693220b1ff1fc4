#pragma once
// Result: controller of the screen "Result" that closes every run. It shows
// whether the day was cleared, unlocks the next day on a first clear, shows
// the unlocked days' buttons, and carries out a pending retry 1 s after it
// was asked for.

#include "engine/binder.h"
#include "engine/component.h"
#include "engine/label.h"
#include "engine/trace.h"
#include "story/result_state.h"

namespace screens {

class Result : public engine::ComponentOf<Result>, public story::ResultState {
public:
    engine::ObjectRef FadeStart;
    engine::ComponentRef<engine::Label> ImaTxt;
    engine::ObjectRef Yarinaoshi;
    engine::ObjectRef Day2;
    engine::ObjectRef Day3;
    engine::ObjectRef Day4;
    // The ending line beside the fixed text, and the staff roll's button
    // (screens/result_ending.h); the layout may leave them out.
    engine::ComponentRef<engine::Label> EndingTitle;
    engine::ComponentRef<engine::Label> EndingCount;
    engine::ObjectRef Credits;

    float T1 = 1.0f;  // counts down only while a retry is pending

    void bind(engine::Binder& b) override;
    void start() override;
    void update() override;

    // "1日目\nゲームクリア" ... for day 1..4.
    static std::u16string clearText(int day);
    static std::u16string gameOverText(int day);

private:
    void traceResult(const engine::TraceFields& ending);
    void endMusic();
    bool interstitialLoaded() const;
    void showInterstitial();
};

}  // namespace screens

#pragma once
// Main: controller of the page screen "Main". Every page turn loads the
// screen anew; start() builds the whole page from the story state (the page
// builder) and update() runs the page loop once per frame.

#include <cstdint>

#include "engine/binder.h"
#include "engine/component.h"
#include "engine/label.h"
#include "engine/slider.h"
#include "staging/text_fader.h"
#include "story/main_state.h"

namespace screens {

class Main : public engine::ComponentOf<Main>, public story::MainState {
public:
    // ---- objects of the page, from the layout ----
    engine::ComponentRef<engine::Label> qLabel;
    engine::ComponentRef<staging::TextFader> TextFader;
    engine::ObjectRef NextPage;
    engine::ObjectRef Sentaku;
    engine::ComponentRef<engine::Label> SentakuTxt;
    engine::ComponentRef<engine::Label> SentakuAns1;
    engine::ComponentRef<engine::Label> SentakuAns2;
    engine::ObjectRef Usa;
    engine::ObjectRef SentakuNashi;
    engine::ComponentRef<engine::Slider> Slider;
    engine::ComponentRef<engine::Label> SliderTxt;
    engine::ObjectRef FadeEnd;
    engine::ObjectRef ClearObj;

    // ---- per page: fresh with every load ----
    bool OkF = false;             // this page is a checkpoint
    std::int32_t InterInt = 0;    // interstitial draw; 2 shows the interstitial
    float T02 = 0.2f;             // until the page-turn control shows
    float T07 = 0.7f;             // the choice guard shows while above 0
    float T1 = 1.0f;              // until an automatic advance
    float T2 = 2.0f;              // until a finished run goes to the result screen

    void bind(engine::Binder& b) override;
    void start() override;   // the page builder
    void update() override;  // the page loop

private:
    // ---- page builder (main.cpp) ----
    void prologue();
    void buildDay(int day);
    void raiseChoicePanel(const std::u16string& markerText);
    void checkpointStep(int day);
    void mergeJumpStep(int day);
    void sliderStep(int day);
    void commonTail();
    void tracePage(std::int32_t startLine);

    // ---- staging steps of the build ----
    void stageBackground(int day);
    void stageOverlay(int day);
    void stagePictures(int day);
    void stagePictureFadeFlags(int day);
    void stageBlood(int day);
    void stageSoundEffects(int day);
    void stageMusic(int day);

    // ---- services of the build ----
    void registerReturnReminder();
    void startReviewPrompt();
    bool interstitialLoaded() const;
    void showInterstitial();
};

}  // namespace screens

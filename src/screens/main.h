#pragma once
// Main: controller of the page screen "Main". Every page turn loads the
// screen anew; start() builds the whole page from the story state (the page
// builder) and update() runs the page loop once per frame. What one page
// hands the next is the game's (screens/play_state.h), which every page's
// Main is given.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/binder.h"
#include "engine/component.h"
#include "engine/label.h"
#include "services/review_service.h"
#include "engine/slider.h"
#include "staging/text_fader.h"
#include "screens/play_state.h"
#include "story/state/kept_place.h"

namespace screens {

class Main : public engine::ComponentOf<Main> {
public:
    explicit Main(PlayState& state)
        : I(state.story.main.I),
          StoryInt(state.story.main.StoryInt),
          SentakuF(state.story.main.SentakuF),
          SceneNextF(state.story.main.SceneNextF),
          GameEndF(state.story.main.GameEndF),
          state_(state) {}

    // ---- the game's Main state (story/state/main_state.h), under its names ----
    std::int32_t& I;
    std::int32_t& StoryInt;
    bool& SentakuF;
    bool& SceneNextF;
    bool& GameEndF;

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
    // Seconds into the page before its place is saved.
    static constexpr float kPlaceSaveDelay = 0.5f;

    // ---- the review routine, which runs beside its page and dies with it ----
    std::shared_ptr<services::ReviewClient> _reviewManager;
    std::optional<services::ReviewInfo> _playReviewInfo;

    void bind(engine::Binder& b) override;
    void start() override;   // the page builder
    void update() override;  // the page loop
    // The page loop's timers, and every frame while the review routine waits.
    engine::ClockTime nextChange() const override;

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
    engine::ClockTime pageChange() const;

    // ---- the reader's place (story/state/kept_place.h) ----
    void restorePlace();               // the place the reader went back to
    story::Place placeFound() const;   // this page, as the pages before left it
    void keepPlace(const story::Place& place);

    // ---- staging steps of the build (each reads the line at Main.I as it runs) ----
    void switchOn(std::string_view name);
    void stageBackground(int day);
    void stageOverlay(int day);
    void stagePictures(int day);
    void stagePictureFadeFlags(int day);
    void stageBlood(int day);
    void stageSoundEffects(int day);
    void stageMusic(int day);

    // ---- services of the build ----
    void registerReturnReminder();
    void GetRewiew();     // starts the review routine
    void resumeReview();  // once per frame: goes on when what it waits on is done

    PlayState& state_;
    float pageTime_ = 0.0f;

    std::vector<std::string> switchedOn_;  // the cued objects, for the trace

    int reviewStep_ = 0;  // 0 not begun, 1 waiting for the request, 2 for the launch, 3 done
    std::shared_ptr<services::ReviewOperation> reviewRequest_;
    std::shared_ptr<services::ReviewOperation> reviewLaunch_;
};

}  // namespace screens

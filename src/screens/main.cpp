#include "screens/main.h"

#include <algorithm>
#include <string>

#include "engine/engine.h"
#include "engine/log.h"
#include "engine/utf.h"
#include "screens/comforts.h"
#include "services/ad_mob.h"
#include "services/phone_services.h"
#include "staging/sound.h"
#include "story/model/all_novel.h"
#include "story/state/kept_place.h"
#include "story/model/line_identity.h"
#include "story/state/progress.h"
#include "story/state/reached_endings.h"

namespace screens {

using story::AllNovel;

void Main::bind(engine::Binder& b) {
    b.ref("qLabel", qLabel, true);
    b.ref("TextFader", TextFader, true);
    b.ref("NextPage", NextPage, true);
    b.ref("Sentaku", Sentaku, true);
    b.ref("SentakuTxt", SentakuTxt, true);
    b.ref("SentakuAns1", SentakuAns1, true);
    b.ref("SentakuAns2", SentakuAns2, true);
    b.ref("Usa", Usa, true);
    b.ref("SentakuNashi", SentakuNashi, true);
    b.ref("Slider", Slider, true);
    b.ref("SliderTxt", SliderTxt, true);
    b.ref("FadeEnd", FadeEnd, true);
    b.ref("ClearObj", ClearObj, true);
}

// ===========================================================================
// Page builder
// ===========================================================================

void Main::start() {
    const std::int32_t startLine = I;
    prologue();
    if (AllNovel::hasDay(StoryInt)) {
        restorePlace();
        const story::Place found = placeFound();
        buildDay(StoryInt);
        // A merge line is never shown: the page it jumps to keeps the place.
        if (I == startLine) keepPlace(found);
    }
    commonTail();
    tracePage(startLine);
}

story::Place Main::placeFound() const {
    story::Place p;
    p.day = StoryInt;
    p.line = story::storyLineIdentities().of(StoryInt, I);
    p.sFadeIn = state_.story.kFadeS.FadeIn;
    p.sFadeStart = state_.story.kFadeS.FadeStart;
    p.kFadeIn = state_.story.kFadeK.FadeIn;
    p.kFadeStart = state_.story.kFadeK.FadeStart;
    if (staging::Sound* keeper = state_.music.Instance()) {
        p.music = story::KeptPlace::musicNumber(keeper->object().name());
        p.musicFaded = p.music != 0 && state_.music.musicLevel() <= 0.0f;
    }
    return p;
}

void Main::keepPlace(const story::Place& place) {
    // Saved a moment into the page, as the read marks are: a save syncs the disk.
    if (story::KeptPlace(engine().untracedPrefs()).keep(place)) state_.story.pageMarks.unsaved = true;
}

void Main::restorePlace() {
    if (!state_.story.resume.pending) return;
    const story::Place place = *state_.story.resume.pending;
    state_.story.resume.pending.reset();
    // What the pages before this one handed it, as a tap would have found it.
    state_.story.kFadeS.FadeIn = place.sFadeIn;
    state_.story.kFadeS.FadeStart = place.sFadeStart;
    state_.story.kFadeK.FadeIn = place.kFadeIn;
    state_.story.kFadeK.FadeStart = place.kFadeStart;
    if (place.music != 0 && !state_.music.Instance()) {
        // Not one of this line's cues: the page's trace stays what the taps made it.
        if (engine::Object* music = engine().screenObject(story::KeptPlace::musicObject(place.music)))
            music->setActive(true);  // its Sound wakes and keeps it
        if (place.musicFaded) state_.music.BGMFade();
    }
}

void Main::prologue() {
    engine().platform().setSleepTimeout(-1);  // never dim while the app runs
    engine::Log::debug(std::to_string(I));
    story::Progress progress(engine().prefs());
    StoryInt = progress.nowDays();
    // The stored mark makes this happen once. As it is saved first, a registration that fails is
    // not tried again on later pages.
    if (progress.pushF() == 0) {
        progress.setPushF(1);  // saved before the reminder is registered
        registerReturnReminder();
    }
}

void Main::buildDay(int day) {
    const auto& branches = AllNovel::branches();
    const std::u16string& line = AllNovel::line(day, I);

    qLabel->setText(line);
    stageBackground(day);

    // At most one of these holds for any line.
    stageOverlay(day);
    if (branches.isAutoAdvance(day, I)) SceneNextF = true;
    if (branches.isRunEnd(day, I)) {
        GameEndF = true;
        story::ReachedEndings(engine().prefs(), story::storyEndings()).record(day, I, state_.story.lastEnding);
    }

    if (branches.markerOf(day, line)) raiseChoicePanel(line);

    // The remaining steps come in an order of each day's own (its branch
    // table's, or the day's default); the ones after the merge jump act on
    // the target line, on the screen being left.
    const story::DayBranches* table = branches.day(day);
    for (story::BuildStep step : table->effectiveBuildOrder()) {
        switch (step) {
            case story::BuildStep::Checkpoint: checkpointStep(day); break;
            case story::BuildStep::MergeJump: mergeJumpStep(day); break;
            case story::BuildStep::Slider: sliderStep(day); break;
            case story::BuildStep::Pictures: stagePictures(day); break;
            case story::BuildStep::PictureFadeFlags: stagePictureFadeFlags(day); break;
            case story::BuildStep::Blood: stageBlood(day); break;
            case story::BuildStep::SoundEffects: stageSoundEffects(day); break;
            case story::BuildStep::Music: stageMusic(day); break;
        }
    }
}

// Puts the panel in place of the page text and switches the page-turn control off. SentakuF keeps
// it off, because update() returns before the step that would switch it on.
void Main::raiseChoicePanel(const std::u16string& markerText) {
    SentakuF = true;
    qLabel->setText(std::u16string());  // the marker text is never shown
    NextPage->setActive(false);
    Sentaku->setActive(true);
    // A marker without a row in the table still raises the panel, with its labels left as they
    // were.
    if (const story::ChoiceRow* row = AllNovel::choices().find(markerText)) {
        SentakuTxt->setText(row->question);
        SentakuAns1->setText(row->answer1);
        SentakuAns2->setText(row->answer2);
    }
}

void Main::checkpointStep(int day) {
    if (AllNovel::branches().isCheckpoint(day, I)) OkF = true;
}

// The reloaded page builds from the target line, so a target that is itself a merge line would
// jump again.
void Main::mergeJumpStep(int day) {
    if (auto target = AllNovel::branches().mergeTarget(day, I)) {
        I = *target;
        engine().loadScreen("Main");  // the rest of this build still runs here
    }
}

void Main::sliderStep(int day) {
    const auto& branches = AllNovel::branches();
    Slider->setMax(static_cast<float>(branches.sliderMax(day).value_or(0)));
    Slider->setValue(static_cast<float>(branches.shownValue(day, I).value_or(I)));
    SliderTxt->setText(std::u16string(branches.sliderLabel(day).value_or(u"")));
}

void Main::commonTail() {
    // Every build takes the flag, so that it holds for the next build only.
    const bool revisit = state_.ads.takeRevisit();
    if (SceneNextF || GameEndF) {
        FadeEnd->setActive(true);
        TextFader->setEnabled(false);  // the whole line at once
        NextPage->setActive(false);
    } else if (OkF) {
        ClearObj->setActive(true);
        // One draw a visit: the page built again after its interstitial
        // closed has had its ad (a new draw would show another one time in three).
        InterInt = revisit ? 0 : engine().random().range(1, 3);
    }
    if (AllNovel::branches().isReviewDay(StoryInt)) {
        story::Progress progress(engine().prefs());
        if (progress.reviewInt() == 0) {
            progress.setReviewInt(1);  // saved before the prompt starts
            GetRewiew();
        }
    }
}

void Main::tracePage(std::int32_t startLine) {
    auto& trace = engine().trace();
    if (!trace.enabled()) return;
    engine::TraceFields choice = nullptr;
    if (SentakuF && Sentaku->activeSelf()) {
        choice = {{"marker", engine::utf16ToUtf8(AllNovel::line(StoryInt, startLine))},
                  {"q", SentakuTxt->textUtf8()},
                  {"a1", SentakuAns1->textUtf8()},
                  {"a2", SentakuAns2->textUtf8()}};
    }
    trace.emit("page", {{"day", StoryInt},
                        {"line", startLine},
                        {"i", I},
                        {"text", qLabel->textUtf8()},
                        {"choice", choice},
                        {"SentakuF", SentakuF},
                        {"SceneNextF", SceneNextF},
                        {"GameEndF", GameEndF},
                        {"checkpoint", OkF},
                        {"inter", InterInt},
                        {"slider",
                         {{"value", static_cast<std::int32_t>(Slider->value())},
                          {"max", static_cast<std::int32_t>(Slider->max())},
                          {"label", SliderTxt->textUtf8()}}},
                        {"on", switchedOn_},
                        {"fadeFlags",
                         {{"KFadeS.FadeIn", state_.story.kFadeS.FadeIn},
                          {"KFadeS.FadeStart", state_.story.kFadeS.FadeStart},
                          {"KFadeK.FadeIn", state_.story.kFadeK.FadeIn},
                          {"KFadeK.FadeStart", state_.story.kFadeK.FadeStart}}}});
}

// ===========================================================================
// Page loop
// ===========================================================================

engine::ClockTime Main::nextChange() const {
    const engine::ClockTime now = engine().time();
    const engine::ClockTime due = pageChange();
    if (!state_.story.pageMarks.unsaved || state_.comforts.live()) return due;
    return std::min(due, now + std::max(0.0f, kPlaceSaveDelay - pageTime_));
}

engine::ClockTime Main::pageChange() const {
    const engine::ClockTime now = engine().time();
    // The review stand-in's operations count frames.
    if (reviewStep_ == 1 || reviewStep_ == 2) return now;
    if (GameEndF) return now + T2;
    if (SentakuF) return T07 > 0.0f ? now + T07 : engine::kNoChange;
    if (SceneNextF) return now + T1;
    if (T02 > 0.0f) return now + T02;
    // The page-turn control and the tap mark come on at the next frame.
    const bool controlDue = NextPage && !NextPage->activeSelf();
    const bool markDue = TextFader && !TextFader->enabled() && Usa && !Usa->activeSelf();
    return controlDue || markDue ? now : engine::kNoChange;
}

void Main::update() {
    const float dt = engine().deltaTime();
    pageTime_ += dt;
    // A page with the reader's comforts saves there (it holds off while skipping).
    if (state_.story.pageMarks.unsaved && !state_.comforts.live() && pageTime_ >= kPlaceSaveDelay) {
        state_.story.pageMarks.unsaved = false;
        engine().untracedPrefs().save();
    }
    resumeReview();
    if (InterInt == 2 && state_.ads.interstitialLoaded()) {
        state_.ads.ClearF = true;  // before show: its closed event must see it
        state_.ads.showInterstitial();
    }

    if (GameEndF) {
        T2 -= dt;
        if (T2 <= 0.0f) {
            GameEndF = false;
            story::Progress(engine().prefs()).save();
            engine().loadScreen("Result");
        }
        return;
    }
    if (SentakuF) {
        Usa->setActive(false);
        T07 -= dt;
        SentakuNashi->setActive(T07 > 0.0f);
        return;
    }
    if (SceneNextF) {
        T1 -= dt;
        if (T1 <= 0.0f) {
            SceneNextF = false;
            I += 1;
            engine().loadScreen("Main");
        }
        return;
    }
    T02 -= dt;
    if (T02 <= 0.0f) {
        NextPage->setActive(true);
        if (!TextFader->enabled()) Usa->setActive(true);
    }
}

// ===========================================================================
// Staging: each step looks the line at Main.I up in the day's cue sheet and
// switches on what it names (staging objects start off; nothing here ever
// switches one off).
// ===========================================================================

namespace {
// The blood shake: 0.3 scene units each way (100 canvas pixels a unit), 0.5 s.
constexpr float kShakeUnits = 0.3f, kPixelsPerUnit = 100.0f, kShakeSeconds = 0.5f;
}  // namespace

// Only objects that were found go into switchedOn_, so the trace's "on" list names what was really
// switched on, in order.
void Main::switchOn(std::string_view name) {
    engine::Object* o = engine().screenObject(std::string(name));
    if (!o) {
        engine::Log::debug("staging: no object \"" + std::string(name) + "\" on this screen");
        return;
    }
    switchedOn_.emplace_back(name);
    o->setActive(true);
}

void Main::stageBackground(int day) {
    // A day without a cue sheet, or a line without a cue, stages nothing; the other steps treat
    // missing cues the same way.
    if (auto* cues = AllNovel::cues(day))
        if (auto name = cues->background(I)) switchOn(*name);
}

void Main::stageOverlay(int day) {
    if (auto* cues = AllNovel::cues(day))
        if (auto name = cues->overlay(I)) switchOn(*name);
}

void Main::stagePictures(int day) {
    if (auto* cues = AllNovel::cues(day)) {
        if (auto s = cues->sPicture(I)) switchOn(*s);
        if (auto k = cues->kPicture(I)) switchOn(*k);
    }
}

void Main::stagePictureFadeFlags(int day) {
    auto* cues = AllNovel::cues(day);
    if (!cues) return;
    const story::PictureFadeFlags f = cues->fadeFlags(I);
    if (f.sFadeIn) state_.story.kFadeS.FadeIn = true;
    if (f.sFadeStart) state_.story.kFadeS.FadeStart = true;
    if (f.kFadeIn) state_.story.kFadeK.FadeIn = true;
    if (f.kFadeStart) state_.story.kFadeK.FadeStart = true;
}

// Shake and sound depend on the picture being shown: a cue with either but without "shown" does
// nothing.
void Main::stageBlood(int day) {
    auto* cues = AllNovel::cues(day);
    if (!cues) return;
    const story::BloodCue b = cues->blood(I);
    if (!b.shown) return;
    switchOn("ChiShibuki");
    if (b.shake) {
        if (engine::Object* blood = engine().screenObject("ChiShibuki")) {
            // The tween works in canvas pixels, 0.3 * 100 = 30 each way, while the trace reports
            // scene units.
            engine().tweens().shake(*blood, kShakeUnits * kPixelsPerUnit, kShakeUnits * kPixelsPerUnit,
                                    kShakeSeconds);
            if (engine().trace().enabled())
                engine().trace().emit("shake", {{"name", "ChiShibuki"},
                                                {"x", kShakeUnits},
                                                {"y", kShakeUnits},
                                                {"duration", kShakeSeconds}});
        }
    }
    if (b.sound) switchOn("ChiOto");
}

void Main::stageSoundEffects(int day) {
    if (auto* cues = AllNovel::cues(day))
        if (auto name = cues->soundEffect(I)) switchOn(*name);
}

void Main::stageMusic(int day) {
    auto* cues = AllNovel::cues(day);
    if (!cues) return;
    auto m = cues->music(I);
    if (!m) return;
    switch (m->action) {
        case story::MusicAction::Start: switchOn(m->object); break;  // its Sound wakes at once
        case story::MusicAction::Fade: state_.music.BGMFade(); break;
        case story::MusicAction::End: state_.music.DeleteInstance(); break;
    }
}

// ===========================================================================
// Services: the return reminder and the review routine
// ===========================================================================

void Main::registerReturnReminder() {
    auto& scheduler = services::phone().notifications();
    scheduler.initialize();
    scheduler.registerNotification(86400, "今日時間ある？これからご飯どうかな？", "ルミテラ");
}

// Starts the request and returns at once; resumeReview() polls it from update(). reviewStep_ is 1
// while the request runs, 2 while the launch runs and 3 when the routine is over. The client and
// both operations are members because they outlast this call.
void Main::GetRewiew() {
    _reviewManager = services::phone().review().createClient();
    reviewRequest_ = _reviewManager->requestReviewFlow();
    reviewStep_ = 1;
}

// Takes at most one step a frame: a launch that is done at once is still only noticed on the next
// update.
void Main::resumeReview() {
    if (reviewStep_ == 1 && reviewRequest_->isDone()) {
        if (reviewRequest_->error() != 0) {
            // A failed request ends the routine without a launch, and the mark saved in
            // commonTail() keeps later pages from asking again.
            reviewStep_ = 3;
            return;
        }
        _playReviewInfo = reviewRequest_->result();
        // The review info stays in its member until the launch reports that it is done.
        reviewLaunch_ = _reviewManager->launchReviewFlow(*_playReviewInfo);
        reviewStep_ = 2;
    } else if (reviewStep_ == 2 && reviewLaunch_->isDone()) {
        _playReviewInfo.reset();  // the launch's outcome changes nothing
        reviewStep_ = 3;
    }
}

}  // namespace screens

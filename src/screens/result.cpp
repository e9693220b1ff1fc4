/*
 * Closes a run from the shared story state, where Main.StoryInt names the day and Main.I the line
 * the run stopped at. start() compares that line with the day's clear line to choose the text, the
 * retry control and a possible unlock, then has the ending line filled and traced. update() waits
 * on ResultF, which lives in the play state rather than here, and finally rewinds Main.I and loads
 * "StartAdmob".
 */
#include "screens/result.h"

#include <string>

#include "engine/engine.h"
#include "screens/result_ending.h"
#include "services/ad_mob.h"
#include "staging/sound.h"
#include "story/model/all_novel.h"
#include "story/state/kept_place.h"
#include "story/state/progress.h"

namespace screens {

namespace {

// to_string gives only ASCII characters, so widening each one yields valid UTF-16.
std::u16string dayNumber(int day) {
    std::u16string n;
    for (char c : std::to_string(day)) n += static_cast<char16_t>(c);
    return n;
}

}  // namespace

std::u16string Result::clearText(int day) { return dayNumber(day) + u"日目\nゲームクリア"; }

std::u16string Result::gameOverText(int day) { return dayNumber(day) + u"日目\nゲームオーバー"; }

std::string Result::dayButtonName(int day) { return "Day" + std::to_string(day); }

engine::Object* Result::dayButton(int day) const { return engine().screenObject(dayButtonName(day)); }

void Result::bind(engine::Binder& b) {
    b.ref("FadeStart", FadeStart, true);
    b.ref("ImaTxt", ImaTxt, true);
    b.ref("Yarinaoshi", Yarinaoshi, true);
    // A layout may still name the day buttons here (they are found by name on
    // the screen); the names must then be the screen's objects.
    for (int n = 2; b.reading() && b.has(dayButtonName(n).c_str()); ++n) {
        // The loop ends at the first name the layout lacks: with Day2, Day3 and Day5 named, Day5
        // is not bound.
        engine::ObjectRef unused;
        b.ref(dayButtonName(n).c_str(), unused);
    }
    b.ref("EndingTitle", EndingTitle);
    b.ref("EndingCount", EndingCount);
    b.ref("Credits", Credits);
}

void Result::start() {
    FadeStart->setActive(true);
    endMusic();
    // The run is over: no page of it to come back to.
    story::KeptPlace kept(engine().untracedPrefs());
    // Saves only if there was a place to clear.
    if (kept.read()) {
        kept.clear();
        engine().untracedPrefs().save();
    }
    story::Progress progress(engine().prefs());
    const std::int32_t unlocked = progress.days();
    const int dayCount = story::AllNovel::dayCount();
    for (int n = 2; n <= dayCount; ++n)
        if (engine::Object* button = dayButton(n)) button->setActive(false);
    // Day n shows once n days are unlocked: with 3 unlocked, Day2 and Day3 appear and Day4 stays
    // hidden.
    for (int n = 2; n <= dayCount; ++n)
        if (engine::Object* button = dayButton(n); button && unlocked > n - 1)
            button->setActive(true);

    const int d = state_.story.main.StoryInt;
    // When StoryInt names no day, the text and the retry control stay as they were.
    if (story::AllNovel::hasDay(d)) {
        if (state_.story.main.I == story::AllNovel::branches().clearLine(d)) {
            ImaTxt->setText(clearText(d));
            Yarinaoshi->setActive(false);
            // Only clearing the newest unlocked day moves progress on: clearing day 1 with 3
            // unlocked changes nothing, and the last day has no successor. The loops above used
            // the old count, so the new button is switched on here.
            if (d < dayCount && unlocked == d) {
                progress.setDays(d + 1);  // saves
                if (engine::Object* next = dayButton(d + 1)) next->setActive(true);
            }
        } else {
            ImaTxt->setText(gameOverText(d));
            Yarinaoshi->setActive(true);
        }
    }
    traceResult(showEnding(engine(), state_.story, {EndingTitle.get(), EndingCount.get(), Credits.get()}));
}

engine::ClockTime Result::nextChange() const {
    return ResultF ? engine().time() + T1 : engine::kNoChange;
}

void Result::update() {
    if (interstitialLoaded()) showInterstitial();
    if (!ResultF) return;
    T1 -= engine().deltaTime();
    if (T1 > 0.0f) return;
    // ResultF outlives this screen; left set, it would start the countdown again on the next
    // result screen.
    ResultF = false;
    const int d = state_.story.main.StoryInt;
    // Without a marker to rewind to, Main.I keeps its line.
    if (story::AllNovel::hasDay(d))
        if (auto marker = story::AllNovel::branches().retryRewind(d, state_.story.main.I))
            state_.story.main.I = *marker;
    engine().loadScreen("StartAdmob");
}

void Result::traceResult(const engine::TraceFields& ending) {
    auto& trace = engine().trace();
    if (!trace.enabled()) return;
    // Every day button on screen: day 1's too, which the layout alone shows.
    engine::TraceFields days = engine::TraceFields::array();
    for (int n = 1; n <= story::AllNovel::dayCount(); ++n)
        if (engine().find(dayButtonName(n))) days.push_back(n);
    trace.emit("result", {{"text", ImaTxt->textUtf8()},
                          {"retry", Yarinaoshi->activeSelf()},
                          {"days", days},
                          {"ending", ending}});
}

void Result::endMusic() { state_.music.DeleteInstance(); }

bool Result::interstitialLoaded() const { return state_.ads.interstitialLoaded(); }
void Result::showInterstitial() { state_.ads.showInterstitial(); }  // ClearF unchanged

}  // namespace screens

/*
 * Turns a handler name from the layout into an action run on each tap. bind resolves the name to a
 * Handler, with a day number for "DayN", and onTap dispatches on it. The handlers pass their
 * result on through the shared PlayState and the stored progress, so both are changed before the
 * next screen is loaded.
 */
#include "screens/btn.h"

#include <array>
#include <string_view>

#include "engine/engine.h"
#include "engine/log.h"
#include "screens/credits_roll.h"
#include "screens/endings_screen.h"
#include "screens/link_addresses.h"
#include "story/model/all_novel.h"
#include "story/state/kept_place.h"
#include "story/state/progress.h"

namespace screens {
namespace {

using H = BTN::Handler;

// None and Day are left out: bind deals with them itself. The size must equal the number of
// entries, since a spare slot would hold a null name that bind then compares with a string.
constexpr std::array<std::pair<H, const char*>, 17> kNames = {{
    {H::NextPage, "NextPage"},   {H::Sentaku1, "Sentaku1"},   {H::Sentaku2, "Sentaku2"},
    {H::Back, "Back"},           {H::Yarinaoshi, "Yarinaoshi"},
    {H::OrvaneURL, "OrvaneURL"}, {H::KelvoURL, "KelvoURL"},   {H::ReviewURL, "ReviewURL"},
    {H::MyTwitterURL, "MyTwitterURL"}, {H::TOLVENURL, "TOLVENURL"}, {H::PraivasyURL, "PraivasyURL"},
    {H::Endings, "Endings"},     {H::EndingsBack, "EndingsBack"}, {H::Credits, "Credits"},
    {H::CreditsClose, "CreditsClose"}, {H::Resume, "Resume"}, {H::FromStart, "FromStart"},
}};

// Haptic strengths: duration in ms and amplitude of 255.
constexpr int kLightMs = 20, kLightAmplitude = 40;
constexpr int kMediumMs = 40, kMediumAmplitude = 120;

}  // namespace

// Accepts one to six digits after "Day", so the largest result is 999999 and the sum cannot
// overflow an int. "Day12" gives 1, then 1 * 10 + 2 = 12; "Day", "Day07" and "Day1a" give 0.
int BTN::dayOfHandlerName(const std::string& name) {
    if (name.size() < 4 || name.size() > 9 || name.compare(0, 3, "Day") != 0 || name[3] == '0')
        return 0;
    int day = 0;
    for (std::size_t i = 3; i < name.size(); ++i) {
        if (name[i] < '0' || name[i] > '9') return 0;
        day = day * 10 + (name[i] - '0');
    }
    return day;
}

const char* BTN::handlerName(Handler h) {
    for (auto& [k, n] : kNames)
        if (k == h) return n;
    // Reached for None and Day, which have no entry in the table.
    return "";
}

// Serves both directions: the name is built from the current handler first, and only when reading
// is it parsed back into handler_ and day_. An unknown or empty name leaves None, which is
// reported as an error.
void BTN::bind(engine::Binder& b) {
    std::string name = handler_ == H::Day ? "Day" + std::to_string(day_) : handlerName(handler_);
    b.setting("handler", name);
    b.ref("TextFader", TextFader);
    if (!b.reading()) return;
    handler_ = Handler::None;
    day_ = dayOfHandlerName(name);
    // No table name has the form "DayN", so the loop below leaves this choice alone.
    if (day_ > 0) handler_ = H::Day;
    for (auto& [k, n] : kNames)
        if (name == n) handler_ = k;
    if (handler_ == Handler::None) {
        b.error("handler", name.empty() ? "every BTN needs a handler"
                                        : "no handler named \"" + name + "\"");
    } else if (handler_ == Handler::NextPage && !TextFader.set()) {
        b.error("TextFader",
                "the page-turn control needs the page label's reveal: name the object that "
                "carries the TextFader");
    }
}

// A new Handler needs a case here as well as a name in kNames; without the case its taps do
// nothing.
void BTN::onTap() {
    switch (handler_) {
        case H::None: break;
        case H::NextPage: NextPage(); break;
        case H::Sentaku1: Sentaku1(); break;
        case H::Sentaku2: Sentaku2(); break;
        case H::Back: Back(); break;
        case H::Yarinaoshi: Yarinaoshi(); break;
        case H::Day: startDay(day_); break;
        case H::OrvaneURL: OrvaneURL(); break;
        case H::KelvoURL: KelvoURL(); break;
        case H::ReviewURL: ReviewURL(); break;
        case H::MyTwitterURL: MyTwitterURL(); break;
        case H::TOLVENURL: TOLVENURL(); break;
        case H::PraivasyURL: PraivasyURL(); break;
        case H::Endings: Endings(); break;
        case H::EndingsBack: EndingsBack(); break;
        case H::Credits: Credits(); break;
        case H::CreditsClose: CreditsClose(); break;
        case H::Resume: Resume(); break;
        case H::FromStart: FromStart(); break;
    }
}

void BTN::lightHaptic() { engine().platform().vibrate("light", kLightMs, kLightAmplitude); }
void BTN::mediumHaptic() { engine().platform().vibrate("medium", kMediumMs, kMediumAmplitude); }

void BTN::NextPage() {
    // A tap during the reveal only completes the line.
    if (TextFader && TextFader->enabled()) {
        TextFader->setEnabled(false);
        return;
    }
    state_.story.main.I += 1;
    state_.story.kFadeS.FadeStart = false;
    state_.story.kFadeS.FadeIn = false;
    state_.story.kFadeK.FadeStart = false;
    state_.story.kFadeK.FadeIn = false;
    lightHaptic();
    engine().loadScreen("Main");
}

void BTN::Sentaku1() {
    state_.story.main.I += 1;
    state_.story.main.SentakuF = false;
    lightHaptic();
    engine().loadScreen("Main");
}

void BTN::Sentaku2() {
    const int day = state_.story.main.StoryInt;
    const std::u16string& line = story::AllNovel::line(day, state_.story.main.I);
    if (auto target = story::AllNovel::branches().answer2Target(day, line))
        state_.story.main.I = *target;
    state_.story.main.SentakuF = false;
    lightHaptic();
    engine().loadScreen("Main");
}

void BTN::Back() { engine().loadScreen("StartAdmob"); }

// Only sets the flag; unlike the handlers around it, it loads no screen and gives no haptic.
void BTN::Yarinaoshi() { state_.story.result.ResultF = true; }

void BTN::Endings() {
    lightHaptic();
    EndingsScreen::open(engine(), state_);
}
void BTN::EndingsBack() {
    lightHaptic();
    EndingsScreen::back(engine(), state_);
}
void BTN::Credits() {
    lightHaptic();
    CreditsRoll::open(engine(), state_);
}
void BTN::CreditsClose() {
    lightHaptic();
    CreditsRoll::close(engine(), state_);
}

// Checks the kept place again at the tap, as it may have changed since the button was shown. If it
// is gone, has no line or names a day the story lacks, the tap acts as FromStart.
void BTN::Resume() {
    mediumHaptic();
    const auto place = story::KeptPlace(engine().untracedPrefs()).read();
    const auto line = place ? story::KeptPlace::lineOf(*place) : std::nullopt;
    // The order matters: `line` is empty whenever `place` is, so place->day is read only when
    // there is a place.
    if (!line || !story::AllNovel::hasDay(place->day)) {
        // The offer was made for it; the store changed since (another instance).
        engine::Log::debug("the kept place is gone; the day starts at its first line");
        // FromStart has no haptic of its own, so the tap still gives just the one above.
        FromStart();
        return;
    }
    story::Progress progress(engine().prefs());
    // Compared first so that resuming on the current day writes nothing to the store.
    if (progress.nowDays() != place->day) progress.setNowDays(place->day);  // saves
    state_.story.main.I = *line;
    state_.story.resume.pending = place;
    if (engine().trace().enabled())
        engine().trace().emit("resume", {{"day", place->day}, {"line", *line}});
    engine().loadScreen("Main");
}

// Resets the line only; the day in the stored progress stays as it is.
void BTN::FromStart() {
    state_.story.main.I = 0;
    engine().loadScreen("Main");
}

void BTN::startDay(int day) {
    // Checked before anything else, so an unknown day gives no haptic and leaves the line and the
    // stored day untouched.
    if (!story::AllNovel::hasDay(day)) return;
    mediumHaptic();
    state_.story.main.I = 0;
    story::Progress(engine().prefs()).setNowDays(day);  // saves
    engine().loadScreen("Main");
}

void BTN::openLink(const char* handler, const char* url) {
    mediumHaptic();
    // Only secure web addresses leave the app, and only through the platform.
    if (std::string_view(url).rfind("https://", 0) != 0) {
        engine::Log::debug(std::string("not opening a non-https address for ") + handler);
        return;
    }
    engine().platform().openUrl(handler, url);
}

void BTN::OrvaneURL() { openLink("OrvaneURL", links::kOrvane); }
void BTN::KelvoURL() { openLink("KelvoURL", links::kKelvo); }
void BTN::ReviewURL() { openLink("ReviewURL", links::kReview); }
void BTN::MyTwitterURL() { openLink("MyTwitterURL", links::kMaker); }
void BTN::TOLVENURL() { openLink("TOLVENURL", links::kCollaborator); }
void BTN::PraivasyURL() { openLink("PraivasyURL", links::kPrivacy); }

}  // namespace screens

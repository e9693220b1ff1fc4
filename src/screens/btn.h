#pragma once
// BTN: the one component behind every button. The layout names its handler
// ("handler": "NextPage"); a tap on the button's object runs it. Handlers only
// move the game's state (screens/play_state.h) or the progress store, give
// haptic feedback and, as their last step, load a screen.

#include <string>

#include "engine/binder.h"
#include "engine/component.h"
#include "screens/play_state.h"
#include "staging/text_fader.h"

namespace screens {

class BTN : public engine::ComponentOf<BTN> {
public:
    enum class Handler {
        None, NextPage, Sentaku1, Sentaku2, Back, Yarinaoshi, Day,
        OrvaneURL, KelvoURL, ReviewURL, MyTwitterURL, TOLVENURL, PraivasyURL,
        Endings, EndingsBack, Credits, CreditsClose, Resume, FromStart,
    };

    explicit BTN(PlayState& state) : state_(state) {}

    // The page label's reveal; only the page-turn control uses it.
    engine::ComponentRef<staging::TextFader> TextFader;

    void bind(engine::Binder& b) override;
    void onTap() override;

    void NextPage();
    void Sentaku1();
    void Sentaku2();
    void Back();
    void Yarinaoshi();
    // "Day1", "Day2", ...: the day's button starts that day at its first
    // line. A day the story does not have does nothing.
    void startDay(int day);
    void OrvaneURL();
    void KelvoURL();
    void ReviewURL();
    void MyTwitterURL();
    void TOLVENURL();
    void PraivasyURL();
    // The endings screen and the staff roll, each back to the screen it was
    // opened from (screens/endings_screen.h, screens/credits_roll.h).
    void Endings();
    void EndingsBack();
    void Credits();
    void CreditsClose();
    // The start's offer of the reader's kept place (story/state/kept_place.h):
    // back to that page, or the day from its first line.
    void Resume();
    void FromStart();

    Handler handler() const { return handler_; }
    // The day a "DayN" handler starts (0 for any other handler).
    int day() const { return day_; }
    static const char* handlerName(Handler h);
    // N for the handler name "DayN" (digits, no leading zero), else 0.
    static int dayOfHandlerName(const std::string& name);

private:
    void openLink(const char* handler, const char* url);
    void lightHaptic();
    void mediumHaptic();

    PlayState& state_;
    Handler handler_ = Handler::None;
    int day_ = 0;
};

}  // namespace screens

/*
 * Ties the component names written in layouts to the C++ types that implement them, and hands each
 * type the part of the game state it works on. It also supplies the day count used when a layout
 * repeats an object per day.
 */
#include "screens/game_components.h"

#include "screens/btn.h"
#include "screens/credits_roll.h"
#include "screens/endings_screen.h"
#include "screens/comforts.h"
#include "screens/end_card.h"
#include "screens/main.h"
#include "screens/result.h"
#include "services/ad_mob.h"
#include "staging/fade.h"
#include "staging/fade_out.h"
#include "staging/k_fade_k.h"
#include "staging/k_fade_s.h"
#include "staging/sound.h"
#include "staging/text_fader.h"
#include "staging/text_fader_e.h"
#include "story/model/all_novel.h"

namespace screens {

void registerGameComponents(engine::ComponentRegistry& r, PlayState& state) {
    r.add<screens::Main>("Main", state);
    r.add<screens::Result>("Result", state);
    r.add<screens::BTN>("BTN", state);
    r.add<screens::EndingsScreen>("EndingsScreen", state);
    r.add<screens::EndingsTab>("EndingsTab");
    r.add<screens::EndingReplay>("EndingReplay");
    r.add<screens::CreditsRoll>("CreditsRoll");
    r.add<screens::Comforts>("Comforts", state);
    // Types that need less than the whole state get only their part. EndCard holds its part by
    // reference, so it reads the current day and line, not those at registration.
    r.add<screens::ComfortBTN>("ComfortBTN", state.comforts);
    r.add<screens::EndCard>("EndCard", state.story.main);
    r.add<services::AdMob>("AdMob", state.ads, state.story.resume);
    r.add<staging::TextFader>("TextFader");
    r.add<staging::TextFaderE>("TextFaderE");
    r.add<staging::Fade>("Fade");
    r.add<staging::FadeOut>("FadeOut");
    r.add<staging::KFadeS>("KFadeS", state.story);
    r.add<staging::KFadeK>("KFadeK", state.story);
    r.add<staging::Sound>("Sound", state.music);
    // A layout's object repeated per day ("repeat": {"per": "day"}) is
    // copied once for each day of the story the app plays.
    r.setCount("day", []() -> std::optional<int> {
        // Asked when the count is needed, not at registration, so components can be registered
        // before the story is built; until then there is no count, which differs from a count of
        // zero.
        if (!story::AllNovel::isBuilt()) return std::nullopt;
        return story::AllNovel::dayCount();
    });
}

}  // namespace screens

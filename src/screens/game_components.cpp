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

namespace screens {

void registerGameComponents(engine::ComponentRegistry& r) {
    r.add<screens::Main>("Main");
    r.add<screens::Result>("Result");
    r.add<screens::BTN>("BTN");
    r.add<screens::EndingsScreen>("EndingsScreen");
    r.add<screens::EndingsTab>("EndingsTab");
    r.add<screens::EndingReplay>("EndingReplay");
    r.add<screens::CreditsRoll>("CreditsRoll");
    r.add<screens::Comforts>("Comforts");
    r.add<screens::ComfortBTN>("ComfortBTN");
    r.add<screens::EndCard>("EndCard");
    r.add<services::AdMob>("AdMob");
    r.add<staging::TextFader>("TextFader");
    r.add<staging::TextFaderE>("TextFaderE");
    r.add<staging::Fade>("Fade");
    r.add<staging::FadeOut>("FadeOut");
    r.add<staging::KFadeS>("KFadeS");
    r.add<staging::KFadeK>("KFadeK");
    r.add<staging::Sound>("Sound");
}

}  // namespace screens

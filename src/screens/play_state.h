#pragma once
// Everything the screens of one game hand one another across screen loads:
// the story state (Main.I, Result.ResultF, the picture-fade flags ...), the
// music keeper, the ad objects, the reader's comforts and the screens the
// endings and the staff roll were opened from. Whoever composes the game
// makes one, before the engine (the screens' last hooks still read it), and
// hands it to registerGameComponents; every component the game makes reads
// and writes this one object. A new PlayState is a new game, as a fresh
// process starts it.

#include <string>

#include "screens/comforts_state.h"
#include "services/ad_mob.h"
#include "staging/sound.h"
#include "story/state/story_state.h"

namespace screens {

struct PlayState {
    PlayState() = default;
    // Shared, never copied: a copy would be a second game.
    PlayState(const PlayState&) = delete;
    PlayState& operator=(const PlayState&) = delete;

    story::StoryState story;
    staging::MusicKeeper music;
    services::AdState ads;
    ComfortsState comforts;
    std::string endingsOpenedFrom;  // the screen the endings were opened from
    std::string creditsOpenedFrom;  // the screen the staff roll was opened from
};

}  // namespace screens

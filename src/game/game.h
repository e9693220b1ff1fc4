#pragma once
// The game composed: the engine with the game's components and layouts, the
// phone's services, the reader's notices about the stored progress and the
// ads' banner and panel, checked before the first screen is shown. Every
// front-end (the window, headless, the browser) and the app's test harness
// build the game here and keep only what is theirs: the window, the frame
// loop, the script's feed, the drawing.
//
//     std::vector<std::string> faults;
//     auto game = game::Game::compose(std::move(inputs), faults);
//     if (!game) { /* tell every fault; the game does not start */ }
//     for (auto* layer : game->layers()) frontEnd.addLayer(layer);
//     game->boot();

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/engine.h"
#include "engine/frame_clock.h"
#include "engine/platform.h"
#include "engine/progress_store.h"
#include "engine/trace.h"
#include "frontends/ads/ads_layer.h"
#include "frontends/layers/canvas_layer.h"
#include "frontends/layers/store_notice.h"
#include "frontends/trace/jsonl_trace.h"
#include "screens/play_state.h"
#include "services/ads_stand_in.h"
#include "services/notification_scheduler.h"
#include "services/review_stand_in.h"

namespace game {

// The phone's services the game is given: stand-ins on a desktop and in a
// browser. A service left out is the phone's absent one (it does nothing but
// say so in the debug log).
struct Phone {
    std::optional<services::AdsSettings> ads;        // none: no ads SDK, no banner or panel
    std::optional<services::ReviewSettings> review;  // none: no review service
    std::unique_ptr<services::NotificationScheduler> notifications;  // none: no reminders
    // The phone's display the canvas stands for (the banner's width).
    engine::DisplayMetrics display;
    // Whose small print the ads' banner and panel carry.
    std::u16string_view edition = frontends::AdsLayer::kDesktop;
};

// What the store found when it was opened.
struct StoreAtStart {
    // Found damaged: kept aside (as `keptAs`) and the game begun afresh.
    bool damaged = false;
    std::string keptAs;
    // How the debug log names the store: "the progress file was damaged; ...".
    std::string name = "stored progress";
    // Its last save failed (the reader is told until one succeeds).
    bool saveFailing = false;
};

struct Inputs {
    Inputs(engine::Platform& p, engine::ProgressStore& s, engine::Trace& t) : platform(p), store(s), trace(t) {}

    engine::Platform& platform;
    engine::ProgressStore& store;
    engine::Trace& trace;
    // The same trace when it writes lines: they carry the frame clock.
    frontends::JsonlTrace* lines = nullptr;
    std::uint64_t seed = 0;
    // The frame clock before the first frame (0: a fresh process).
    engine::Ticks clockStart = 0;
    Phone phone;
    StoreAtStart storeAtStart;
    std::filesystem::path layouts;
    // The first screen. When the layouts have none of that name and
    // `fallbackScreen` is given, that one is shown instead and `notes` says
    // why; else it is a fault.
    std::string firstScreen = "StartAdmob";
    std::string fallbackScreen;
};

class Game {
public:
    // Null when the game cannot start, with every reason in `faults` (one
    // line each, ready to print): the layouts' faults, the game's screens
    // that are missing or lack what the game needs of them, a first screen
    // without a layout. The story must be kept (keepStory) before.
    static std::unique_ptr<Game> compose(Inputs inputs, std::vector<std::string>& faults);
    ~Game();
    Game(const Game&) = delete;
    Game& operator=(const Game&) = delete;

    engine::Engine& engine() { return *engine_; }
    // The one game's state the screens hand one another across screen
    // loads; new with the composition, as a fresh process's.
    screens::PlayState& state() { return state_; }
    // Drawn over the scene and offered every tap before it, front-most last:
    // the ads' banner and panel (when the phone has ads).
    const std::vector<frontends::CanvasLayer*>& layers() const { return layers_; }
    // The ads stand-in, when the phone has ads.
    services::AdsStandIn* ads() { return ads_.get(); }
    // The script command "close-ad": the reader closes the interstitial.
    std::function<std::string(const std::vector<std::string>&)> closeAdCommand();
    // The screen boot() shows first, and what was said of the one asked
    // for when it could not be (empty when nothing was).
    const std::string& firstScreen() const { return first_; }
    const std::vector<std::string>& notes() const { return notes_; }

    // Shows the first screen (its first frame's work is done at once).
    void boot();
    // After each save the store carried out: the reader is told while saves fail.
    void storeSaved(bool ok) { notice_.saveResult(ok); }
    const frontends::StoreNotice& storeNotice() const { return notice_; }

private:
    Game() = default;

    frontends::JsonlTrace* lines_ = nullptr;
    // The services and the layers outlive the engine: its screens hold on
    // to the services until they go, and the notice's layouts made objects
    // the engine keeps.
    std::unique_ptr<services::AdsStandIn> ads_;
    std::unique_ptr<services::ReviewStandIn> review_;
    std::unique_ptr<services::NotificationScheduler> notifications_;
    bool servicesInstalled_ = false;
    frontends::StoreNotice notice_;
    std::unique_ptr<frontends::AdsLayer> adsLayer_;
    std::vector<frontends::CanvasLayer*> layers_;
    std::string first_;
    std::vector<std::string> notes_;
    // Before the engine: the screens' last hooks, as it goes, still read it.
    screens::PlayState state_;
    std::unique_ptr<engine::Engine> engine_;
};

}  // namespace game

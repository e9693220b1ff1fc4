#include "game/game.h"

#include "engine/log.h"
#include "game/game_screens.h"
#include "screens/game_components.h"
#include "services/phone_services.h"

namespace game {

std::unique_ptr<Game> Game::compose(Inputs in, std::vector<std::string>& faults) {
    std::unique_ptr<Game> g(new Game());
    Phone& phone = in.phone;
    if (phone.ads) g->ads_ = std::make_unique<services::AdsStandIn>(*phone.ads, phone.display, in.trace);
    if (phone.review) g->review_ = std::make_unique<services::ReviewStandIn>(*phone.review, in.trace);
    g->notifications_ = std::move(phone.notifications);

    g->engine_ = std::make_unique<engine::Engine>(in.platform, in.store, in.trace, in.seed);
    engine::Engine& e = *g->engine_;
    g->lines_ = in.lines;
    if (g->lines_) g->lines_->setClock(&e.clock());
    e.startClockAt(in.clockStart);

    // The phone's services, keeping time with the engine's frames: what the
    // ads and the review have due is done first thing in each frame.
    services::phone().setAds(g->ads_.get());
    services::phone().setReview(g->review_.get());
    services::phone().setNotifications(g->notifications_.get());
    g->servicesInstalled_ = true;
    services::AdsStandIn* ads = g->ads_.get();
    services::ReviewStandIn* review = g->review_.get();
    if (ads) ads->advance(in.clockStart);  // the stand-in keeps the engine's time from its first call
    if (ads || review) {
        e.addFrameStartHook([ads, review, &e] {
            if (ads) ads->advance(e.ticks());
            if (review) review->tick();
        });
        // A front-end that sleeps wakes for the review's wait and the ads' next event.
        e.addChangeSource([ads, review, &e] {
            if (review && review->counting()) return e.time();
            return ads ? ads->nextEventAt() : engine::kNoChange;
        });
    }
    if (ads) {
        g->adsLayer_ = std::make_unique<frontends::AdsLayer>(*ads, phone.display, phone.edition);
        g->layers_.push_back(g->adsLayer_.get());
    }

    screens::registerGameComponents(e.registry(), g->state_);
    // The reader is told, over every screen, while saves fail and for a
    // while after a start that found the stored progress damaged.
    g->notice_.install(e);
    if (in.storeAtStart.saveFailing)
        g->notice_.saveResult(false);
    else if (in.storeAtStart.damaged)
        g->notice_.damagedAtStart();

    std::vector<std::string> found = e.layouts().loadDirectory(in.layouts, e.registry());
    g->first_ = in.firstScreen;
    if (!e.layouts().find(g->first_) && !in.fallbackScreen.empty()) {
        g->notes_.push_back("no layout for the first screen \"" + g->first_ + "\" in " +
                            in.layouts.string() + "; the game starts on \"" + in.fallbackScreen + "\"");
        g->first_ = in.fallbackScreen;
    }
    if (isGameScreen(g->first_)) {
        const auto missing = missingGameScreens(e.layouts(), in.layouts);
        found.insert(found.end(), missing.begin(), missing.end());
    }
    if (found.empty() && !e.layouts().find(g->first_))
        found.push_back("lumitera: no layout for the first screen \"" + g->first_ + "\" in " +
                        in.layouts.string());
    if (!found.empty()) {
        faults.insert(faults.end(), found.begin(), found.end());
        return nullptr;
    }
    if (in.storeAtStart.damaged)
        engine::Log::debug("the " + in.storeAtStart.name + " was damaged; kept it as " +
                           in.storeAtStart.keptAs + " and started afresh");
    return g;
}

Game::~Game() {
    engine_.reset();
    if (lines_) lines_->setClock(nullptr);
    if (servicesInstalled_) services::phone().clear();
}

std::function<std::string(const std::vector<std::string>&)> Game::closeAdCommand() {
    return [this](const std::vector<std::string>& args) -> std::string {
        if (!ads_) return "the phone has no ads here";
        return services::closeAdCommand(*ads_, args);
    };
}

void Game::boot() { engine_->boot(first_); }

}  // namespace game

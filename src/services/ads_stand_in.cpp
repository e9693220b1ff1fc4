#include "services/ads_stand_in.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <sstream>

#include "engine/frame_clock.h"
#include "engine/log.h"
#include "engine/typed_number.h"

namespace services {

// ---------------------------------------------------------------------------
// Settings
// ---------------------------------------------------------------------------

std::optional<AdsSettings> AdsSettings::parse(const std::string& text, std::string& error) {
    // Starts from the defaults and overwrites what the text names, so "banner=fail" keeps the
    // latency at 0.5, and of a repeated setting the last one counts.
    AdsSettings s;
    if (text.empty()) return s;
    std::size_t from = 0;
    for (;;) {
        const std::size_t comma = text.find(',', from);
        const std::string item = text.substr(from, comma == std::string::npos ? std::string::npos : comma - from);
        // Also catches a trailing comma: after "banner=ok," the next item starts at the end of the
        // text and is empty.
        if (item.empty()) {
            error = "an empty setting in '" + text + "' (a comma too many)";
            return std::nullopt;
        }
        const auto eq = item.find('=');
        const std::string key = item.substr(0, eq);
        const std::string value = eq == std::string::npos ? "" : item.substr(eq + 1);
        auto seconds = [&](float& out) {
            const auto v = engine::typedDecimal(value);
            if (!v || *v < 0 || *v > kMaxSeconds) {
                error = key + " needs a number of seconds from 0 to 86400, not '" + value + "'";
                return false;
            }
            out = static_cast<float>(*v);
            return true;
        };
        if (key == "banner" && (value == "ok" || value == "fail")) {
            s.bannerLoads = value == "ok";
        } else if (key == "interstitial" && value == "ok") {
            s.interstitial = Interstitial::Ok;
        } else if (key == "interstitial" && value == "fail") {
            s.interstitial = Interstitial::Fail;
        } else if (key == "interstitial" && value == "never") {
            s.interstitial = Interstitial::Never;
        } else if (key == "latency") {
            if (!seconds(s.latency)) return std::nullopt;
        } else if (key == "close" && value == "manual") {
            s.closeAfter.reset();
        } else if (key == "close") {
            float f = 0;
            if (!seconds(f)) return std::nullopt;
            s.closeAfter = f;
        } else {
            error = "unknown ads setting '" + item +
                    "' (banner=ok|fail, interstitial=ok|fail|never, latency=S, close=S|manual)";
            return std::nullopt;
        }
        if (comma == std::string::npos) return s;
        from = comma + 1;
    }
}

// ---------------------------------------------------------------------------
// The stand-in's ad objects
// ---------------------------------------------------------------------------

namespace {
enum Kind { kBannerLoad, kInterstitialLoad, kClose };
}  // namespace

struct AdsStandIn::Ad {
    AdsStandIn* sdk = nullptr;
    bool banner = false;
    std::function<void()> failedHandler;
    std::function<void()> closedHandler;
    bool loaded = false;     // interstitial: ready to show
    bool onDisplay = false;  // banner: loaded and drawn
    bool showing = false;    // interstitial: on screen
    bool destroyed = false;
    services::AdSize size;
};

namespace {

class StandInBanner final : public services::BannerView {
public:
    explicit StandInBanner(std::shared_ptr<AdsStandIn::Ad> ad) : ad_(std::move(ad)) {}
    void onFailedToLoad(std::function<void()> handler) override {
        std::lock_guard lock(ad_->sdk->mutex());
        ad_->failedHandler = std::move(handler);
    }
    void load(const services::AdRequest&) override {
        ad_->sdk->schedule(ad_, kBannerLoad, ad_->sdk->settings().latency);
    }
    void destroy() override {
        {
            std::lock_guard lock(ad_->sdk->mutex());
            if (ad_->destroyed) return;
            ad_->destroyed = true;
            ad_->onDisplay = false;
        }
        // Called after the block above has let the mutex go, because cancel() locks it again and
        // the mutex is not recursive.
        ad_->sdk->cancel(ad_);
        ad_->sdk->traceAd("banner-destroyed");
    }

private:
    std::shared_ptr<AdsStandIn::Ad> ad_;
};

class StandInInterstitial final : public services::InterstitialAd {
public:
    explicit StandInInterstitial(std::shared_ptr<AdsStandIn::Ad> ad) : ad_(std::move(ad)) {}
    void onClosed(std::function<void()> handler) override {
        std::lock_guard lock(ad_->sdk->mutex());
        ad_->closedHandler = std::move(handler);
    }
    void load(const services::AdRequest&) override {
        // With nothing scheduled, isLoaded() stays false and no load event, good or bad, is
        // reported.
        if (ad_->sdk->settings().interstitial == AdsSettings::Interstitial::Never) return;
        ad_->sdk->schedule(ad_, kInterstitialLoad, ad_->sdk->settings().latency);
    }
    bool isLoaded() const override {
        std::lock_guard lock(ad_->sdk->mutex());
        return ad_->loaded && !ad_->destroyed;
    }
    void show() override {
        {
            std::lock_guard lock(ad_->sdk->mutex());
            if (!ad_->loaded || ad_->destroyed) return;
            // Showing uses up the load: another show() does nothing until a new load has
            // completed.
            ad_->loaded = false;
            ad_->showing = true;
        }
        ad_->sdk->markShown(ad_);
        ad_->sdk->traceAd("interstitial-shown");
        // Without a closeAfter the ad stays up until closeShown() schedules its close or it is
        // destroyed.
        if (auto after = ad_->sdk->settings().closeAfter) ad_->sdk->schedule(ad_, kClose, *after);
    }
    void destroy() override {
        {
            std::lock_guard lock(ad_->sdk->mutex());
            if (ad_->destroyed) return;
            ad_->destroyed = true;
            ad_->loaded = false;
            ad_->showing = false;
        }
        ad_->sdk->cancel(ad_);
        ad_->sdk->traceAd("interstitial-destroyed");
    }

private:
    std::shared_ptr<AdsStandIn::Ad> ad_;
};

}  // namespace

// ---------------------------------------------------------------------------
// The SDK
// ---------------------------------------------------------------------------

AdsStandIn::AdsStandIn(AdsSettings settings, engine::DisplayMetrics display, engine::Trace& trace)
    : settings_(settings), display_(display), trace_(trace) {
    // Started in the constructor's body, when every member that run() uses has been built.
    if (settings_.delivery != AdsSettings::Delivery::OnCaller) thread_ = std::thread([this] { run(); });
}

AdsStandIn::~AdsStandIn() {
    if (!thread_.joinable()) return;
    {
        std::lock_guard lock(mutex_);
        // Set under the mutex so that the thread cannot miss it between testing its condition and
        // going to sleep. Events still pending are dropped, since run() returns on stop_ before
        // firing anything.
        stop_ = true;
    }
    wake_.notify_all();
    thread_.join();
}

void AdsStandIn::initializeMediation() {
    engine::Log::debug("ads: stand-in mediation adapter ready");
}

void AdsStandIn::initialize(std::function<void()> onComplete) {
    engine::Log::debug("ads: stand-in SDK started");
    if (onComplete) onComplete();
}

// A width of 360 gives a height of 54; 320 gives 48, raised to 50; 700 gives 105, lowered to 90.
services::AdSize AdsStandIn::anchoredAdaptiveBannerSize(int width) {
    // Adaptive banners are about 15% of their width tall, within 50..90 dp.
    const int height = std::clamp(static_cast<int>(std::lround(width * 0.15)), 50, 90);
    return {width, height};
}

std::shared_ptr<services::BannerView> AdsStandIn::createBanner(const std::string&, services::AdSize size,
                                                             services::AdPosition) {
    auto ad = std::make_shared<Ad>();
    ad->sdk = this;
    ad->banner = true;
    ad->size = size;
    {
        std::lock_guard lock(mutex_);
        banner_ = ad;
    }
    traceAd("banner-created");
    return std::make_shared<StandInBanner>(ad);
}

std::shared_ptr<services::InterstitialAd> AdsStandIn::createInterstitial(const std::string&) {
    auto ad = std::make_shared<Ad>();
    ad->sdk = this;
    traceAd("interstitial-created");
    return std::make_shared<StandInInterstitial>(ad);
}

engine::Ticks AdsStandIn::now() const {
    std::lock_guard lock(mutex_);
    return now_;
}

void AdsStandIn::schedule(const std::shared_ptr<Ad>& ad, int kind, float delay) {
    std::lock_guard lock(mutex_);
    // The delay counts from the clock of the last advance(), not from real time: a 0.5 second
    // latency asked for during the frame at 2.0 is due at 2.5.
    events_.push_back({now_ + engine::ticksOf(delay), kind, ad});
    // Free-running, what is due already (a close, a load without latency)
    // is reported at once, not at the next frame.
    if (settings_.delivery == AdsSettings::Delivery::FreeRunning && delay <= 0.0f) requestTick();
}

bool AdsStandIn::anyDue() const {
    return std::any_of(events_.begin(), events_.end(), [this](const Event& e) { return e.due <= now_; });
}

engine::ClockTime AdsStandIn::nextEventAt() const {
    std::lock_guard lock(mutex_);
    if (events_.empty()) return engine::kNoChange;
    engine::Ticks due = events_.front().due;
    // The list is in scheduling order, not by due time, so the earliest event has to be searched
    // for.
    for (const Event& e : events_) due = std::min(due, e.due);
    return engine::secondsOf(due);
}

void AdsStandIn::requestTick() {
    ++ticksAsked_;
    wake_.notify_one();
}

void AdsStandIn::cancel(const std::shared_ptr<Ad>& ad) {
    std::lock_guard lock(mutex_);
    // An event whose ad has already gone matches nothing here and stays until it is due, when
    // fire() passes over it.
    std::erase_if(events_, [&](const Event& e) { return e.ad.lock() == ad; });
}

void AdsStandIn::markShown(const std::shared_ptr<Ad>& ad) {
    std::lock_guard lock(mutex_);
    shown_ = ad;
}

void AdsStandIn::traceAd(const char* event) { trace_.emit("ad", {{"event", event}}); }

void AdsStandIn::advance(engine::Ticks now) {
    std::vector<std::string> fired;
    {
        std::unique_lock lock(mutex_);
        now_ = now;
        // The stand-in's thread is woken only when it has something to fire:
        // most frames it would wake to find nothing due.
        if (anyDue()) {
            if (settings_.delivery == AdsSettings::Delivery::OnCaller) {
                fireDue(lock);
            } else {
                requestTick();
                if (settings_.delivery == AdsSettings::Delivery::Lockstep) {
                    const std::uint64_t asked = ticksAsked_;
                    // Waiting lets the mutex go so the thread can work. If this request raised
                    // ticksAsked_ from 4 to 5, the frame goes on once ticksDone_ is 5, which is
                    // after the handlers have returned. A handler must therefore not wait for the
                    // main thread, or both would hang.
                    done_.wait(lock, [this, asked] { return ticksDone_ >= asked; });
                }
            }
        }
        // Taken under the mutex and emitted after it is released, on the main thread.
        // Free-running, these may be lines from events fired since the previous frame.
        fired.swap(firedTrace_);
    }
    for (auto& f : fired) trace_.emit("ad", {{"event", f}});
}

// Only schedules the close: showing stays true until the event fires, so a second call before then
// also returns true, and fire() ignores the extra event.
bool AdsStandIn::closeShown() {
    std::shared_ptr<Ad> ad;
    {
        std::lock_guard lock(mutex_);
        ad = shown_.lock();
        if (!ad || !ad->showing) return false;
    }
    schedule(ad, kClose, 0.0f);  // reported at the next frame (free-running: at once, from the stand-in's thread)
    return true;
}

bool AdsStandIn::bannerOnDisplay() const {
    std::lock_guard lock(mutex_);
    auto b = banner_.lock();
    return b && b->onDisplay && !b->destroyed;
}

services::AdSize AdsStandIn::bannerSize() const {
    std::lock_guard lock(mutex_);
    auto b = banner_.lock();
    return b ? b->size : services::AdSize{};
}

bool AdsStandIn::interstitialShowing() const {
    std::lock_guard lock(mutex_);
    auto s = shown_.lock();
    return s && s->showing;
}

// The stand-in's own thread: waits for a tick, fires what is due, reports.
void AdsStandIn::run() {
    std::unique_lock lock(mutex_);
    for (;;) {
        // Comparing the counters, not relying on the wake-up alone, keeps a request made while the
        // thread was busy from being lost.
        wake_.wait(lock, [this] { return ticksDone_ < ticksAsked_ || stop_; });
        if (stop_) return;
        // Read before fireDue(), which lets the mutex go. If 3 ticks were asked and a fourth
        // arrives while handlers run, ticksDone_ becomes 3, and the loop goes round again for the
        // fourth.
        const std::uint64_t serving = ticksAsked_;
        fireDue(lock);
        ticksDone_ = serving;
        done_.notify_all();
    }
}

// The caller must hold the lock, and holds it again on return.
void AdsStandIn::fireDue(std::unique_lock<std::mutex>& lock) {
    // Due events in the order they were scheduled.
    std::vector<Event> due;
    // Due events leave the list before any handler runs, so whatever a handler schedules waits for
    // a later round.
    for (auto it = events_.begin(); it != events_.end();) {
        if (it->due <= now_) {
            due.push_back(*it);
            it = events_.erase(it);
        } else {
            ++it;
        }
    }
    for (auto& e : due) fire(e);
    auto handlers = std::move(handlersToCall_);
    handlersToCall_.clear();
    // Handlers run without the mutex because they may call back into the ads, for instance
    // isLoaded(), which locks it and would otherwise deadlock.
    lock.unlock();
    for (auto& h : handlers) h();  // the app's handlers, on the firing thread
    lock.lock();
}

// Only changes flags and queues trace lines and handlers; fireDue() makes the calls. Destroyed ads
// are passed over.
void AdsStandIn::fire(const Event& e) {
    auto ad = e.ad.lock();
    if (!ad || ad->destroyed) return;
    switch (e.kind) {
        case kBannerLoad:
            if (settings_.bannerLoads) {
                ad->onDisplay = true;
                firedTrace_.push_back("banner-loaded");
            } else {
                firedTrace_.push_back("banner-failed");
                if (ad->failedHandler) handlersToCall_.push_back(ad->failedHandler);
            }
            break;
        case kInterstitialLoad:
            if (settings_.interstitial == AdsSettings::Interstitial::Ok) {
                ad->loaded = true;
                firedTrace_.push_back("interstitial-loaded");
            } else {
                // Only traced, since InterstitialAd has no failure handler; the app sees
                // isLoaded() stay false.
                firedTrace_.push_back("interstitial-failed");
            }
            break;
        case kClose:
            // Lets one showing report a single close, even when a timed close and the reader's are
            // both scheduled.
            if (!ad->showing) return;
            ad->showing = false;
            firedTrace_.push_back("interstitial-closed");
            if (ad->closedHandler) handlersToCall_.push_back(ad->closedHandler);
            break;
    }
}

std::string closeAdCommand(AdsStandIn& ads, const std::vector<std::string>& args) {
    if (!args.empty()) return "close-ad takes no arguments";
    return ads.closeShown() ? "" : "close-ad: no interstitial is showing";
}

}  // namespace services

#pragma once
// A stand-in for the phone's ads SDK, so the app's ad flow runs on a
// desktop, in a browser and in tests. It behaves as a real SDK is expected
// to: loads complete after a latency, the banner can fail, a shown
// interstitial stays until the reader closes it; and it reports its events
// from a thread of its own (where there are no threads, on the caller: below).
//
// Its clock is the engine's frame clock. In lockstep (the desktop's way),
// advance(now), called at the start of every frame, fires from the stand-in's
// thread every event due by then and returns once they and their handlers
// have run, so runs are reproducible. Free-running, as a real SDK does, the
// stand-in's thread fires each event once it is due and calls the handlers
// while the main thread goes on with its frames; the trace lines of those
// events are written at the next frame start. On the caller (the browser's
// way, which has no threads), no thread is started: advance(now) fires every
// event due by then itself, in the same order, with the same handlers and
// trace lines as lockstep.
//
// Settings, comma-separated (--ads): banner=ok|fail, interstitial=ok|fail|never,
// latency=SECONDS (default 0.5), close=SECONDS|manual (default manual: the
// reader closes it, `close-ad` headless or the panel's close control);
// seconds are decimal, 0 to 86400.

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "services/ads_sdk.h"
#include "engine/frame_clock.h"
#include "engine/platform.h"
#include "engine/trace.h"

namespace services {

struct AdsSettings {
    enum class Interstitial { Ok, Fail, Never };
    bool bannerLoads = true;
    Interstitial interstitial = Interstitial::Ok;
    float latency = 0.5f;
    std::optional<float> closeAfter;  // none: closed by the reader
    // Not a setting of the command line: a free-running stand-in may still
    // call a handler after its last frame, so its owner must stop it (destroy
    // it) before the engine that handler posts to.
    enum class Delivery { Lockstep, FreeRunning, OnCaller };
    Delivery delivery = Delivery::Lockstep;

    // A latency or a close longer than a day is a typing error.
    static constexpr double kMaxSeconds = 86400;
    // Empty text gives the defaults; on a bad setting, `error` says which.
    static std::optional<AdsSettings> parse(const std::string& text, std::string& error);
    // The defaults, written as settings.
    static constexpr const char* kDefaults = "banner=ok,interstitial=ok,latency=0.5,close=manual";
};

class AdsStandIn final : public services::AdsSdk {
public:
    AdsStandIn(AdsSettings settings, engine::DisplayMetrics display, engine::Trace& trace);
    ~AdsStandIn() override;

    void initializeMediation() override;
    void initialize(std::function<void()> onComplete) override;
    float deviceScale() const override { return display_.scale; }
    services::AdSize anchoredAdaptiveBannerSize(int width) override;
    std::shared_ptr<services::BannerView> createBanner(const std::string& unitId, services::AdSize size,
                                                     services::AdPosition position) override;
    std::shared_ptr<services::InterstitialAd> createInterstitial(const std::string& unitId) override;

    // Main thread, at the start of each frame.
    // `now` is the frame clock's tick, so that its timers fire on the same
    // frames at any run length.
    void advance(engine::Ticks now);
    // The frame clock time of the next event to fire (kNoChange: none is
    // scheduled), for a frame loop that sleeps until then.
    engine::ClockTime nextEventAt() const;
    // The reader closes the shown interstitial; false when none is shown.
    bool closeShown();

    // What a front-end draws.
    bool bannerOnDisplay() const;
    services::AdSize bannerSize() const;
    bool interstitialShowing() const;

    // ---- used by the stand-in's ad objects ----
    struct Ad;
    void schedule(const std::shared_ptr<Ad>& ad, int kind, float delay);
    void cancel(const std::shared_ptr<Ad>& ad);
    void traceAd(const char* event);  // main thread only
    void markShown(const std::shared_ptr<Ad>& ad);
    engine::Ticks now() const;
    const AdsSettings& settings() const { return settings_; }
    std::mutex& mutex() const { return mutex_; }

private:
    struct Event {
        engine::Ticks due;
        int kind;
        std::weak_ptr<Ad> ad;
    };
    void run();
    // Fires the events due by now_ and calls their handlers with the mutex
    // let go; the stand-in's thread, or advance() on the caller.
    void fireDue(std::unique_lock<std::mutex>& lock);
    void fire(const Event& e);  // mutex held
    bool anyDue() const;        // mutex held
    void requestTick();         // mutex held

    AdsSettings settings_;
    engine::DisplayMetrics display_;
    engine::Trace& trace_;

    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable done_;
    std::vector<Event> events_;
    std::vector<std::string> firedTrace_;  // emitted by the main thread after a tick
    std::vector<std::function<void()>> handlersToCall_;
    std::weak_ptr<Ad> banner_;
    std::weak_ptr<Ad> shown_;
    engine::Ticks now_ = 0;
    // Ticks asked of the stand-in's thread and ticks it has finished.
    std::uint64_t ticksAsked_ = 0;
    std::uint64_t ticksDone_ = 0;
    bool stop_ = false;
    std::thread thread_;  // none on the caller
};

// The script command "close-ad" of both front-ends: the reader closes the
// interstitial that is showing. Returns an error message, or empty.
std::string closeAdCommand(AdsStandIn& ads, const std::vector<std::string>& args);

}  // namespace services

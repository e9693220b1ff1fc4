#pragma once
// An engine with in-memory services and a recording trace, plus a probe
// component that logs its hooks and runs per-object actions set by a test.

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "engine/binder.h"
#include "engine/engine.h"
#include "engine/progress_store.h"

namespace testsupport {

class RecordingTrace final : public engine::Trace {
public:
    struct Event {
        std::string ev;
        engine::TraceFields fields;
    };
    void emit(std::string_view ev, engine::TraceFields f) override {
        events.push_back({std::string(ev), std::move(f)});
    }
    std::vector<Event> named(const std::string& ev) const {
        std::vector<Event> out;
        for (auto& e : events)
            if (e.ev == ev) out.push_back(e);
        return out;
    }
    std::vector<Event> events;
};

class FakePlatform final : public engine::Platform, public engine::AudioOutput {
public:
    engine::DisplayMetrics display() const override { return {}; }
    void setSleepTimeout(int t) override { calls.push_back("sleep " + std::to_string(t)); }
    void vibrate(std::string_view s, int ms, int) override {
        calls.push_back("vibrate " + std::string(s) + " " + std::to_string(ms));
    }
    void openUrl(std::string_view, const std::string& url) override { calls.push_back("open " + url); }
    engine::AudioOutput& audio() override { return *this; }
    void play(int, std::string_view name, std::string_view, float, bool) override {
        calls.push_back("play " + std::string(name));
    }
    void stop(int, std::string_view name) override { calls.push_back("stop " + std::string(name)); }
    void setVolume(int, float) override {}
    std::vector<std::string> calls;
};

// Every hook of every Probe appends "hook:object" to Probe::log, then runs
// the action registered for that hook and object, if any.
class Probe : public engine::ComponentOf<Probe> {
public:
    using Action = std::function<void(Probe&)>;
    static std::vector<std::string> log;
    static std::map<std::string, Action> actions;  // key "hook:object"
    static void reset() {
        log.clear();
        actions.clear();
    }

    void bind(engine::Binder& b) override { b.ref("other", other); }
    void awake() override { hook("awake"); }
    void onEnable() override { hook("enable"); }
    void onDisable() override { hook("disable"); }
    void start() override { hook("start"); }
    void update() override { hook("update"); }
    void onTap() override { hook("tap"); }
    void onDestroy() override { hook("destroy"); }

    engine::ObjectRef other;

private:
    void hook(const char* name) {
        std::string key = std::string(name) + ":" + object().name();
        log.push_back(key);
        // A copy: an action may replace or erase itself.
        if (auto it = actions.find(key); it != actions.end()) Action(it->second)(*this);
    }
};

struct EngineFixture {
    EngineFixture() : engine(platform, store, trace, 1) {
        Probe::reset();
        engine.registry().add<Probe>("Probe");
    }
    ~EngineFixture() { Probe::reset(); }

    // Adds a layout from JSON text; fails the test on faults.
    void layout(const std::string& screen, const std::string& json);
    // Log entries since the last call.
    std::vector<std::string> takeLog() {
        auto l = Probe::log;
        Probe::log.clear();
        return l;
    }

    FakePlatform platform;
    engine::MemoryProgressStore store;
    RecordingTrace trace;
    engine::Engine engine;
};

}  // namespace testsupport

#pragma once
// The whole app in this process, driven as a controlling program drives the
// headless app: script lines in (taps, frames, until), trace events out.

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <iostream>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "engine/label.h"
#include "engine/progress_store.h"
#include "frontends/headless/headless_driver.h"
#include "frontends/headless/headless_platform.h"
#include "frontends/trace/jsonl_trace.h"
#include "game/game.h"
#include "game/story_start.h"
#include "services/ads_stand_in.h"
#include "services/notification_stand_in.h"
#include "services/phone_services.h"
#include "services/review_stand_in.h"
#include "story/model/all_novel.h"

namespace testsupport {

struct AppConfig {
    int day = 1;
    std::int32_t line = 0;
    std::optional<services::AdsSettings> ads;        // none: no ads SDK at all
    std::optional<services::ReviewSettings> review;  // none: no review service
    engine::DisplayMetrics display;
    std::map<std::string, std::int32_t> saved;  // progress from an earlier run
    std::filesystem::path storeFile;            // a progress file instead of memory
    std::uint64_t seed = 5;
    engine::Ticks clockStart = 0;  // the frame clock before the first frame, as after a long run
};

class AppHarness {
public:
    using Json = engine::TraceFields;

    // Starts the app on `day` at `line`, as if the reader had got there.
    explicit AppHarness(int day = 1, std::int32_t line = 0) : AppHarness(at(day, line)) {}
    // Static, so that the delegating constructor can call it before an object exists. Tests also
    // use it to get a config to add settings to.
    static AppConfig at(int day, std::int32_t line) {
        AppConfig c;
        c.day = day;
        c.line = line;
        return c;
    }

    explicit AppHarness(const AppConfig& config)
        : trace_(nullptr),
          platform_(trace_, config.display),
          file_(config.storeFile.empty() ? nullptr
                                         : std::make_unique<engine::FileProgressStore>(config.storeFile)),
          reminders_(std::filesystem::temp_directory_path() /
                     ("lumitera-harness-" + std::to_string(getpid()))) {
        for (auto& [k, v] : config.saved) prefs().setInt(k, v);
        std::ostringstream storyFaults;
        if (!game::loadStory(std::filesystem::path(LUMITERA_DATA_DIR), storyFaults))
            ADD_FAILURE() << storyFaults.str();
        trace_.addListener([this](std::string_view, const Json& ev) { events_.push_back(ev); });

        // The game as the app composes it.
        game::Inputs inputs(platform_, prefs(), trace_);
        inputs.lines = &trace_;
        inputs.seed = config.seed;
        inputs.clockStart = config.clockStart;
        inputs.phone.ads = config.ads;
        inputs.phone.review = config.review;
        inputs.phone.display = config.display;
        inputs.phone.notifications = std::make_unique<services::NotificationStandIn>(reminders_, trace_);
        inputs.layouts = LUMITERA_DATA_DIR "/layouts";
        std::vector<std::string> faults;
        game_ = game::Game::compose(std::move(inputs), faults);
        if (!game_) {  // the committed layouts start: nothing to go on with
            for (auto& f : faults) std::cerr << f << '\n';
            std::abort();
        }
        driver_ = std::make_unique<frontends::headless::HeadlessDriver>(engine(), trace_, 1.0f / 60);
        for (frontends::CanvasLayer* layer : game_->layers()) driver_->addLayer(layer);
        if (game_->ads()) driver_->addCommand("close-ad", game_->closeAdCommand());

        if (config.day != 1) prefs().setInt("NowDAYS", config.day);
        game_->state().story.main.I = config.line;
        game_->boot();
    }
    ~AppHarness() {
        driver_.reset();
        game_.reset();
        std::error_code ec;
        std::filesystem::remove_all(reminders_, ec);
    }

    // Runs script lines; fails the test if one fails.
    void run(const std::string& lines) {
        std::istringstream in(lines);
        std::string line;
        for (int n = 1; std::getline(in, line); ++n) {
            std::ostringstream err;
            int status = driver_->runLine(line, n, "script", err);
            if (status > 0) ADD_FAILURE() << err.str();
        }
    }

    // Events from index `from` on with this name.
    std::vector<Json> since(std::size_t from, const std::string& ev) const {
        std::vector<Json> out;
        for (std::size_t i = from; i < events_.size(); ++i)
            if (events_[i]["ev"] == ev) out.push_back(events_[i]);
        return out;
    }
    // A page event without its clock: what the story did, not when.
    static Json storyOf(Json page) {
        page.erase("t");
        page.erase("frame");
        return page;
    }
    // The pages shown from index `from` on, each without its clock.
    std::vector<Json> pagesSince(std::size_t from) const {
        std::vector<Json> out;
        for (auto& p : since(from, "page")) out.push_back(storyOf(p));
        return out;
    }
    // The first or the last of them; when there is none, a test failure and
    // null (whose fields are null), so that the test goes on to its end.
    Json firstSince(std::size_t from, const std::string& ev) const {
        const auto all = since(from, ev);
        if (all.empty()) ADD_FAILURE() << "no '" << ev << "' event";
        return all.empty() ? Json() : all.front();
    }
    Json lastSince(std::size_t from, const std::string& ev) const {
        const auto all = since(from, ev);
        if (all.empty()) ADD_FAILURE() << "no '" << ev << "' event";
        return all.empty() ? Json() : all.back();
    }
    // The active object of this name; when there is none, a test failure
    // (callers return before they use it).
    engine::Object* shown(const std::string& name) {
        engine::Object* o = engine().find(name);
        if (!o) ADD_FAILURE() << name << " is not shown";
        return o;
    }
    // The text of the active label of this name, or "<NAME not shown>".
    std::string labelText(const std::string& name) {
        engine::Object* o = shown(name);
        const engine::Label* l = o ? o->getComponent<engine::Label>() : nullptr;
        if (o && !l) ADD_FAILURE() << name << " has no label";
        return l ? l->textUtf8() : "<" + name + " not shown>";
    }
    std::size_t mark() const { return events_.size(); }
    const std::vector<Json>& events() const { return events_; }
    Json lastPage() const {
        for (auto it = events_.rbegin(); it != events_.rend(); ++it)
            if ((*it)["ev"] == "page") return *it;
        return nullptr;
    }

    engine::Engine& engine() { return game_->engine(); }
    // The game's state: this harness's own, new with it, as a new process's.
    screens::PlayState& game() { return game_->state(); }
    engine::MemoryProgressStore& store() { return store_; }
    // The store the app uses: the memory one, or the progress file.
    engine::ProgressStore& prefs() {
        return file_ ? static_cast<engine::ProgressStore&>(*file_) : store_;
    }
    services::AdsStandIn* ads() { return game_->ads(); }

private:
    // First, so that it outlives the engine, whose destruction still traces.
    std::vector<Json> events_;
    frontends::JsonlTrace trace_;
    frontends::headless::HeadlessPlatform platform_;
    engine::MemoryProgressStore store_;
    std::unique_ptr<engine::FileProgressStore> file_;
    std::filesystem::path reminders_;  // where the reminders are recorded
    std::unique_ptr<game::Game> game_;
    std::unique_ptr<frontends::headless::HeadlessDriver> driver_;
};

}  // namespace testsupport

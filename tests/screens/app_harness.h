#pragma once
// The whole app in this process, driven as a controlling program drives the
// headless app: script lines in (taps, frames, until), trace events out.

#include <gtest/gtest.h>

#include <unistd.h>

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
#include "screens/game_components.h"
#include "services/ads_stand_in.h"
#include "services/notification_stand_in.h"
#include "services/phone_services.h"
#include "services/review_stand_in.h"
#include "story/model/all_novel.h"
#include "story/model/diagnostic.h"
#include "story/checks/story_loader.h"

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
          engine_(platform_, file_ ? static_cast<engine::ProgressStore&>(*file_) : store_, trace_,
                  config.seed),
          driver_(engine_, trace_, 1.0f / 60) {
        const int day = config.day;
        const std::int32_t line = config.line;
        for (auto& [k, v] : config.saved) prefs().setInt(k, v);
        if (config.ads) {
            ads_ = std::make_unique<services::AdsStandIn>(*config.ads, config.display, trace_);
            services::phone().setAds(ads_.get());
            ads_->advance(config.clockStart);  // the stand-in keeps the engine's time from its first call
            engine_.addFrameStartHook([this] { ads_->advance(engine_.ticks()); });
            engine_.addChangeSource([this] { return ads_->nextEventAt(); });
            driver_.addCommand("close-ad", [this](const std::vector<std::string>& args) {
                return services::closeAdCommand(*ads_, args);
            });
        }
        if (config.review) {
            review_ = std::make_unique<services::ReviewStandIn>(*config.review, trace_);
            services::phone().setReview(review_.get());
            engine_.addFrameStartHook([this] { review_->tick(); });
        }
        notify_ = std::make_unique<services::NotificationStandIn>(
            std::filesystem::temp_directory_path() / ("lumitera-harness-" + std::to_string(getpid())),
            trace_);
        services::phone().setNotifications(notify_.get());
        if (!story::AllNovel::isBuilt()) {
            auto loaded = story::loadStory(std::filesystem::path(LUMITERA_DATA_DIR));
            if (!loaded.story) {
                std::ostringstream msg;
                story::printDiagnostics(msg, loaded.diagnostics);
                ADD_FAILURE() << msg.str();
            } else {
                story::AllNovel::build(std::move(*loaded.story));
            }
        }
        trace_.setClock(&engine_.clock());
        trace_.addListener([this](std::string_view, const Json& ev) { events_.push_back(ev); });
        screens::registerGameComponents(engine_.registry(), game_);
        auto faults = engine_.layouts().loadDirectory(LUMITERA_DATA_DIR "/layouts", engine_.registry());
        for (auto& f : faults) ADD_FAILURE() << f;
        if (day != 1) prefs().setInt("NowDAYS", day);
        game_.story.main.I = line;
        engine_.startClockAt(config.clockStart);
        engine_.boot("StartAdmob");
    }
    ~AppHarness() {
        services::phone().clear();
        std::error_code ec;
        std::filesystem::remove_all(notify_->recordFile().parent_path(), ec);
    }

    // Runs script lines; fails the test if one fails.
    void run(const std::string& lines) {
        std::istringstream in(lines);
        std::string line;
        for (int n = 1; std::getline(in, line); ++n) {
            std::ostringstream err;
            int status = driver_.runLine(line, n, "script", err);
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
        engine::Object* o = engine_.find(name);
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

    engine::Engine& engine() { return engine_; }
    // The game's state: this harness's own, new with it, as a new process's.
    screens::PlayState& game() { return game_; }
    engine::MemoryProgressStore& store() { return store_; }
    // The store the app uses: the memory one, or the progress file.
    engine::ProgressStore& prefs() {
        return file_ ? static_cast<engine::ProgressStore&>(*file_) : store_;
    }
    services::AdsStandIn* ads() { return ads_.get(); }

private:
    // First, so that it outlives the engine, whose destruction still traces.
    std::vector<Json> events_;
    frontends::JsonlTrace trace_;
    frontends::headless::HeadlessPlatform platform_;
    engine::MemoryProgressStore store_;
    std::unique_ptr<engine::FileProgressStore> file_;
    screens::PlayState game_;  // before the engine, whose destruction still runs hooks
    engine::Engine engine_;
    frontends::headless::HeadlessDriver driver_;
    std::unique_ptr<services::AdsStandIn> ads_;
    std::unique_ptr<services::ReviewStandIn> review_;
    std::unique_ptr<services::NotificationStandIn> notify_;
};

}  // namespace testsupport

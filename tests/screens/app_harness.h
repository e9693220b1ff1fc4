#pragma once
// The whole app in this process, driven as a controlling program drives the
// headless app: script lines in (taps, frames, until), trace events out.

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "engine/progress_store.h"
#include "frontends/headless/headless_driver.h"
#include "frontends/headless/headless_platform.h"
#include "frontends/headless/jsonl_trace.h"
#include "screens/game_components.h"
#include "story/all_novel.h"
#include "story/diagnostic.h"
#include "story/story_loader.h"
#include "story/main_state.h"
#include "story/story_state.h"

namespace testsupport {

class AppHarness {
public:
    using Json = engine::TraceFields;

    // Starts the app on `day` at `line`, as if the reader had got there.
    explicit AppHarness(int day = 1, std::int32_t line = 0) : trace_(nullptr), platform_(trace_), engine_(platform_, store_, trace_, 5),
                   driver_(engine_, trace_, 1.0f / 60) {
        story::resetStoryState();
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
        screens::registerGameComponents(engine_.registry());
        auto faults = engine_.layouts().loadDirectory(LUMITERA_DATA_DIR "/layouts", engine_.registry());
        for (auto& f : faults) ADD_FAILURE() << f;
        if (day != 1) store_.setInt("NowDAYS", day);
        story::MainState::I = line;
        engine_.boot("StartAdmob");
    }
    ~AppHarness() { story::resetStoryState(); }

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
    std::size_t mark() const { return events_.size(); }
    const std::vector<Json>& events() const { return events_; }
    Json lastPage() const {
        for (auto it = events_.rbegin(); it != events_.rend(); ++it)
            if ((*it)["ev"] == "page") return *it;
        return nullptr;
    }

    engine::Engine& engine() { return engine_; }
    engine::MemoryProgressStore& store() { return store_; }

private:
    frontends::headless::JsonlTrace trace_;
    frontends::headless::HeadlessPlatform platform_;
    engine::MemoryProgressStore store_;
    engine::Engine engine_;
    frontends::headless::HeadlessDriver driver_;
    std::vector<Json> events_;
};

}  // namespace testsupport

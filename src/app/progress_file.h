#pragma once
// The reader's progress file as both front-ends open it: refused at start
// when the path holds something else or cannot be read, merged with other
// instances on every save, and a failing save said once per reason.

#include <filesystem>
#include <functional>
#include <memory>
#include <ostream>
#include <set>
#include <string>

#include "app/options.h"
#include "engine/engine.h"
#include "engine/progress_store.h"
#include "game/game.h"

namespace app {

// The store the engine is given: the file store, with every save that does
// not reach the disk reported on `err` the first time its reason is seen.
// The values stay in memory and the next save tries again.
class ProgressFile final : public engine::ProgressStore {
public:
    // Null after printing one line on `err` when the path cannot be a
    // progress file (a folder, a device, a file that cannot be read).
    static std::unique_ptr<ProgressFile> open(const Options& options, std::ostream& err);

    std::int32_t getInt(const std::string& key, std::int32_t def) const override {
        return file_.getInt(key, def);
    }
    void setInt(const std::string& key, std::int32_t value) override { file_.setInt(key, value); }
    void save() override;
    // Saves what was set and not yet saved (the lines read are saved a moment
    // into their page); at the end of a run, however it ends.
    void savePending() {
        if (file_.hasUnsaved()) save();
    }
    std::string lastSaveError() const override { return file_.lastSaveError(); }

    // Whether the last save failed: the reader is shown a notice until one succeeds.
    bool saveFailing() const { return !file_.lastSaveOk(); }
    // While held (a start not yet sure to go on), a save is put off until
    // the hold ends; one never released writes nothing.
    void holdSaves() { held_ = true; }
    void releaseSaves() {
        held_ = false;
        if (saveHeld_) save();
        saveHeld_ = false;
    }
    // Called after every save with whether it reached the disk (the game
    // tells the reader while saves fail).
    void setSaveListener(std::function<void(bool ok)> listener) { saved_ = std::move(listener); }
    // What the game is told of the file as it was opened.
    game::StoreAtStart atStart() const;
    const std::filesystem::path& folder() const { return folder_; }
    // Where the file is and why there, for the debug log: "progress file:
    // PATH (from HOME)".
    const std::string& where() const { return where_; }
    const engine::FileProgressStore& file() const { return file_; }

private:
    ProgressFile(const std::filesystem::path& path, std::ostream& err);

    engine::FileProgressStore file_;
    std::filesystem::path folder_;
    std::string where_;
    std::ostream& err_;
    std::set<std::string> told_;
    std::function<void(bool ok)> saved_;
    bool held_ = false;
    bool saveHeld_ = false;
};

}  // namespace app

/*
 * Opens the progress file, or explains on `err` why it cannot, and wraps its saves with holding,
 * reporting and a listener. Values go straight to the file store; `save` alone has logic of its
 * own.
 */
#include "app/progress_file.h"

#include "story/state/progress.h"

namespace app {

ProgressFile::ProgressFile(const std::filesystem::path& path, std::ostream& err)
    : file_(path), folder_(path.parent_path()), err_(err) {
    file_.setMergeRules(&story::Progress::mergeRule);
    file_.setValueRules(&story::Progress::valueRange);
}

std::unique_ptr<ProgressFile> ProgressFile::open(const Options& o, std::ostream& err) {
    std::string from = "given with --store";
    const std::filesystem::path path =
        o.store.empty() ? engine::FileProgressStore::defaultPath(&from) : std::filesystem::path(o.store);
    if (path.empty()) {
        err << "lumitera: no place for the progress file (" << from << "); give one with --store FILE\n";
        return nullptr;
    }
    std::unique_ptr<ProgressFile> f(new ProgressFile(path, err));
    // The constructor cannot return a failure, so it is asked for here, before anyone gets the
    // object.
    if (!f->file_.openError().empty()) {
        err << "lumitera: the progress file " << f->file_.openError() << '\n';
        return nullptr;
    }
    f->where_ = "progress file: " + path.string() + " (" + from + ")";
    return f;
}

game::StoreAtStart ProgressFile::atStart() const {
    game::StoreAtStart at;
    at.damaged = !file_.damagedCopy().empty();
    at.keptAs = file_.damagedCopy().string();
    at.name = "progress file";
    at.saveFailing = saveFailing();
    return at;
}

void ProgressFile::save() {
    if (held_) {
        // However many saves are asked for during a hold, releaseSaves makes one.
        saveHeld_ = true;
        return;
    }
    file_.save();
    if (saved_) saved_(!saveFailing());
    const std::string error = file_.lastSaveError();
    // `insert` gives true only for a reason not seen before, so a full disk is reported once, not
    // at each save.
    if (!error.empty() && told_.insert(error).second)
        err_ << "lumitera: progress not saved (" << error << "); playing on, it is tried again at the next save\n";
}

}  // namespace app

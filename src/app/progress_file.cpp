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
    if (!f->file_.openError().empty()) {
        err << "lumitera: the progress file " << f->file_.openError() << '\n';
        return nullptr;
    }
    f->where_ = "progress file: " + path.string() + " (" + from + ")";
    return f;
}

namespace {

// Small and out of the way: the top edge, clear of the story's text box.
constexpr const char* kNoticeLayout = R"({"objects": [
  {"name": "SaveNotice", "active": false, "rect": [0, 0, 1080, 64], "tapTarget": false,
   "components": [{"type": "Image", "color": "#000000a0"}],
   "children": [
     {"name": "SaveNoticeText", "rect": [24, 12, 1032, 40],
      "components": [{"type": "Label", "text": "進行状況を保存できませんでした",
                      "fontSize": 30, "align": "center", "color": "#ffe0a0"}]}]}
]})";

}  // namespace

void ProgressFile::showNoticeIn(engine::Engine& engine) {
    noticeLayout_ = std::make_unique<engine::LayoutLibrary>(engine);
    const auto faults =
        noticeLayout_->loadText("SaveNotice", kNoticeLayout, "save notice", engine.registry());
    const engine::Layout* layout = noticeLayout_->find("SaveNotice");
    if (!faults.empty() || !layout) return;
    for (auto& root : layout->instantiate(engine)) notice_ = &engine.addKept(root);
    if (notice_ && saveFailing()) notice_->setActive(true);
}

void ProgressFile::save() {
    file_.save();
    if (notice_ && notice_->activeSelf() != saveFailing()) notice_->setActive(saveFailing());
    const std::string error = file_.lastSaveError();
    if (!error.empty() && told_.insert(error).second)
        err_ << "lumitera: progress not saved (" << error << "); playing on, it is tried again at the next save\n";
}

}  // namespace app

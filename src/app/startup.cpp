#include "app/startup.h"

#include <iostream>

#include "app/data_dir.h"
#include "story/all_novel.h"
#include "story/diagnostic.h"
#include "story/story_loader.h"

namespace app {

Folders foldersOf(const Options& o, const char* argv0) {
    namespace fs = std::filesystem;
    Folders f;
    f.data = o.data.empty() ? defaultDataDir(argv0) : fs::path(o.data);
    f.layouts = o.layouts.empty() ? f.data / "layouts" : fs::path(o.layouts);
    return f;
}

bool loadStory(const std::filesystem::path& data) {
    if (story::AllNovel::isBuilt()) return true;
    story::LoadResult loaded = story::loadStory(data);
    if (!loaded.story) {
        story::printDiagnostics(std::cerr, loaded.diagnostics);
        return false;
    }
    story::AllNovel::build(std::move(*loaded.story));
    return true;
}

std::ostream* openTrace(const std::string& where, std::ofstream& file, bool& failed) {
    failed = false;
    if (where == "-") return &std::cout;
    if (where.empty()) return nullptr;
    file.open(where, std::ios::binary | std::ios::trunc);
    if (!file) {
        std::cerr << "lumitera: cannot write the trace file " << where << '\n';
        failed = true;
        return nullptr;
    }
    return &file;
}

}  // namespace app

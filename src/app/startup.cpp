#include "app/startup.h"

#include <iostream>

#include "app/data_dir.h"
#include "services/notification_stand_in.h"

namespace app {

Folders foldersOf(const Options& o, const char* argv0) {
    namespace fs = std::filesystem;
    Folders f;
    f.data = o.data.empty() ? defaultDataDir(argv0) : fs::path(o.data);
    f.layouts = o.layouts.empty() ? f.data / "layouts" : fs::path(o.layouts);
    return f;
}

std::optional<game::Phone> phoneOf(const Options& o, engine::Trace& trace,
                                   const std::filesystem::path& dataFolder, std::string& error) {
    game::Phone phone;
    phone.ads = services::AdsSettings::parse(o.ads, error);
    if (!phone.ads) return std::nullopt;
    phone.review = services::ReviewSettings::parse(o.review, error);
    if (!phone.review) return std::nullopt;
    phone.display = o.display;
    phone.notifications = std::make_unique<services::NotificationStandIn>(dataFolder, trace);
    return phone;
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

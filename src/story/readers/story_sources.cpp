/*
 * Turns a data folder into the raw bytes of the story's files, with an error kept beside each file
 * that could not be read. The folder is listed first to count the days, then the expected paths
 * are named, and only then are the files read in turn. One unreadable file therefore does not stop
 * the reading of the others.
 */
#include "story/readers/story_sources.h"

#include <fstream>
#include <iterator>
#include <set>
#include <system_error>

namespace story {
namespace {

// Each failed check sets an error and leaves the bytes unset; they are set only once the whole
// file has been read. An empty regular file succeeds with empty bytes, which is not the same as
// having none.
void readInto(SourceFile& file) {
    namespace fs = std::filesystem;
    std::error_code ec;
    const fs::path p(file.path);
    const auto status = fs::status(p, ec);
    if (ec || !fs::exists(status)) {
        file.error = "the file is missing";
        return;
    }
    if (!fs::is_regular_file(status)) {
        file.error = "this is not a regular file";
        return;
    }
    const auto size = fs::file_size(p, ec);
    if (ec) {
        file.error = "its size cannot be read: " + ec.message();
        return;
    }
    // Tested before the buffer is allocated, so an oversized file costs no memory. A file of
    // exactly the limit passes.
    if (size > kMaxSourceBytes) {
        file.error = "the file is larger than " + std::to_string(kMaxSourceBytes >> 20) + " MiB";
        return;
    }
    std::ifstream in(p, std::ios::binary);
    if (!in) {
        file.error = "the file cannot be opened";
        return;
    }
    std::string bytes;
    bytes.resize(static_cast<std::size_t>(size));
    in.read(bytes.data(), static_cast<std::streamsize>(size));
    // Fewer bytes than the size taken above, as when the file shrinks in between, count as a
    // failure and not as a shorter text.
    if (in.gcount() != static_cast<std::streamsize>(size)) {
        file.error = "the file cannot be read to its end";
        return;
    }
    file.bytes = std::move(bytes);
}

}  // namespace

StorySources emptyStorySources(const std::filesystem::path& dataDir, int days) {
    StorySources sources;
    // One pass fills the three lists together, so day d stands at index d - 1 in each.
    for (int day = 1; day <= days; ++day) {
        sources.scripts.push_back({(dataDir / scriptFileName(day)).string(), {}, {}});
        sources.tables.push_back({(dataDir / branchFileName(day)).string(), {}, {}});
        sources.cues.push_back({(dataDir / cueFileName(day)).string(), {}, {}});
    }
    sources.choices.path = (dataDir / kChoiceFileName).string();
    sources.layout.path = (dataDir / kMainLayoutFile).string();
    return sources;
}

StorySources readStorySources(const std::filesystem::path& dataDir) {
    namespace fs = std::filesystem;
    // Every day script the folder holds, by day; a folder that cannot be
    // listed has none, and day 1 is reported missing.
    std::set<int> present;
    std::error_code ec;
    for (fs::directory_iterator it(dataDir, ec), end; !ec && it != end; it.increment(ec)) {
        if (const int day = dayOfScriptFileName(it->path().filename().string())) present.insert(day);
    }
    // Counts up from 1 to the first gap: scripts for days 1, 2 and 4 give 2, and day 4 becomes a
    // stray.
    int days = 0;
    while (present.count(days + 1)) ++days;
    StorySources sources = emptyStorySources(dataDir, days == 0 ? 1 : days);
    for (int day : present)
        if (day > days) sources.strayScripts.push_back((dataDir / scriptFileName(day)).string());
    auto read = [](SourceFile& f) {
        try {
            readInto(f);
        } catch (const std::exception& e) {
            // Only allocation can throw here.
            f.bytes.reset();
            f.error = std::string("the file cannot be read: ") + e.what();
        }
    };
    for (auto& f : sources.scripts) read(f);
    for (auto& f : sources.tables) read(f);
    for (auto& f : sources.cues) read(f);
    read(sources.choices);
    read(sources.layout);
    return sources;
}

}  // namespace story

#pragma once
// The bytes of every supplied file, read from the data folder. Kept apart
// from parsing so that the checker, the fuzz target and the tests can hand in
// contents that never touched a disk.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "story/model/story_shape.h"

namespace story {

struct SourceFile {
    std::string path;                  // as given: DIR/Bun01.txt
    std::optional<std::string> bytes;  // empty when the file could not be read
    std::string error;                 // why it could not be read
};

// One entry per day in each of `scripts`, `tables` and `cues`, day 1 first.
struct StorySources {
    std::vector<SourceFile> scripts;
    SourceFile choices;
    std::vector<SourceFile> tables;
    std::vector<SourceFile> cues;
    SourceFile layout;  // the page layout, for the names the cue sheets use
    // Day scripts found past a gap in the numbering (Bun06.txt with no
    // Bun05.txt): not days of the story, and a fault of the folder.
    std::vector<std::string> strayScripts;

    int dayCount() const { return static_cast<int>(scripts.size()); }
};

// No supplied file comes near this; anything larger is refused unread.
inline constexpr std::uintmax_t kMaxSourceBytes = 16u * 1024u * 1024u;

// The days of the folder: Bun01.txt, Bun02.txt, ... as long as they follow
// without a gap (at least one: a folder without Bun01.txt has a day 1 whose
// script is missing). Never throws; a file that cannot be read has no bytes
// and an error.
StorySources readStorySources(const std::filesystem::path& dataDir);

// Names the files of `days` days under `dataDir` without reading them.
StorySources emptyStorySources(const std::filesystem::path& dataDir, int days);

}  // namespace story

#pragma once
// The bytes of every supplied file, read from the data folder. Kept apart
// from parsing so that the checker, the fuzz target and the tests can hand in
// contents that never touched a disk.

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "story/model/story_shape.h"

namespace story {

struct SourceFile {
    std::string path;                  // as given: DIR/Bun01.txt
    std::optional<std::string> bytes;  // empty when the file could not be read
    std::string error;                 // why it could not be read
};

struct StorySources {
    std::array<SourceFile, kDayCount> scripts;
    SourceFile choices;
    std::array<SourceFile, kDayCount> tables;
    std::array<SourceFile, kDayCount> cues;
    SourceFile layout;  // the page layout, for the names the cue sheets use
};

// No supplied file comes near this; anything larger is refused unread.
inline constexpr std::uintmax_t kMaxSourceBytes = 16u * 1024u * 1024u;

// Never throws; a file that cannot be read has no bytes and an error.
StorySources readStorySources(const std::filesystem::path& dataDir);

// Names the files under `dataDir` without reading them.
StorySources emptyStorySources(const std::filesystem::path& dataDir);

}  // namespace story

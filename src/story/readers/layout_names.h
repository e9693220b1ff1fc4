#pragma once
// The object names of a screen layout (data/layouts/<Screen>.json), read
// only as far as the cue checks need: every "name" in the tree of "objects"
// and their "children". Whether the layout is otherwise sound is the engine's
// to say when it loads it.

#include <optional>
#include <set>
#include <string>
#include <string_view>

#include "story/model/diagnostic.h"

namespace story {

struct LayoutNames {
    std::string path;
    // Empty when the file is no layout at all.
    std::optional<std::set<std::string, std::less<>>> names;

    bool has(std::string_view name) const { return names && names->count(name) > 0; }
};

LayoutNames readLayoutNames(const std::string& path, std::string_view bytes, Diagnostics& out);

}  // namespace story

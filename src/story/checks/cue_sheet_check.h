#pragma once
// Checks a day's cue sheet: ranges that run forward; every line inside the
// day's script; at most one object a line in the channels that switch on one
// object (background, overlay, S and K pictures, sound effects) and at most
// one music action a line; every name of the right kind for its channel and
// an object of the page layout; every shake and blood-sound line inside a
// blood range.

#include <cstdint>
#include <optional>

#include "story/readers/cue_sheet_file.h"
#include "story/model/diagnostic.h"
#include "story/readers/layout_names.h"

namespace story {

// `scriptLines` is the length of the day's script, when it could be read;
// `layout` the page layout's names, or null when it could not be read. What
// cannot be checked without them is left out.
void checkCueSheet(const CueSheetFile& file, std::optional<std::int32_t> scriptLines,
                   const LayoutNames* layout, Diagnostics& out);

}  // namespace story

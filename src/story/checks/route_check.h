#pragma once
// Checks that a day reads as its table says when walked: the opening leads to
// the first marker; at every marker the wrong answer ends in that marker's bad
// end and the right answer goes on, through a checkpoint, to the next marker
// (after the last one, to the clear line); every route ends on a run-end line;
// the lines that no route reaches are exactly those listed as never shown; and
// the slider never shows more than its maximum.

#include "story/readers/branch_table_file.h"
#include "story/model/diagnostic.h"
#include "story/readers/script_file.h"

namespace story {

// Only meaningful once the script and the table have passed their own checks.
void checkRoutes(const ScriptFile& script, const BranchTableFile& tableFile, Diagnostics& out);

}  // namespace story

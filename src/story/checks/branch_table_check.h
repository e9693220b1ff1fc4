#pragma once
// Checks that a day's branch table agrees with itself: markers in order with
// sound answers and bad ends, run ends and retry rewinds that match the bad
// ends, merge jumps onto checkpoints, a slider that stays within its maximum,
// and no line of two kinds at once.

#include "story/readers/branch_table_file.h"
#include "story/model/diagnostic.h"

namespace story {

// `file.table` must be set.
void checkBranchTable(int day, const BranchTableFile& file, Diagnostics& out);

}  // namespace story

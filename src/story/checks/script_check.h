#pragma once
// Checks of a day script. The text checks need nothing but the script; the
// layout checks place every structural line where the day's branch table
// says, or, when the table cannot be read, check what can be told without it.

#include <vector>

#include "story/model/day_branches.h"
#include "story/model/diagnostic.h"
#include "story/readers/script_file.h"

namespace story {

// Characters and white space of every entry, the form of bad-end lines, and
// entries of digits alone (only marker texts may be).
void checkScriptText(int day, const ScriptFile& script, Diagnostics& out);

// Size, marker lines, bad ends, empty lines and repeated lines, each exactly
// where the table puts them and nowhere else.
void checkScriptAgainstTable(const ScriptFile& script, const DayBranches& table,
                             const std::string& tablePath, Diagnostics& out);

// What can be checked without a table: each marker text once, bad-end lines in identical pairs, an empty last entry.
void checkScriptWithoutTable(int day, const ScriptFile& script, Diagnostics& out);

// No two bad ends of any day share a title.
void checkBadEndTitles(const std::vector<const ScriptFile*>& scripts, Diagnostics& out);

// "BADEND「title」" gives the title; anything else gives nothing.
std::optional<std::string_view> badEndTitle(std::string_view entry);

}  // namespace story

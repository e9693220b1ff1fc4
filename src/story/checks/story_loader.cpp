/*
 * Turns the supplied files into a Story, or into a list of the faults that prevent it. Parsing
 * fills one slot per day and keeps each file's own faults beside it; checking then copies those
 * faults and adds what comes from comparing the files with each other. Loading runs the check,
 * stops at any diagnostic, and otherwise moves the parsed data into the story. Exceptions in
 * checking and building are caught and become diagnostics, so callers have one list to look at.
 */
#include "story/checks/story_loader.h"

#include "story/checks/branch_table_check.h"
#include "story/readers/choice_texts_file.h"
#include "story/checks/cue_sheet_check.h"
#include "story/checks/route_check.h"
#include "story/checks/script_check.h"

namespace story {
namespace {

void unreadable(const SourceFile& file, Diagnostics& out) {
    out.push_back({file.path, 1, "cannot read the file: " + file.error});
}

void append(Diagnostics& out, const Diagnostics& more) {
    out.insert(out.end(), more.begin(), more.end());
}

}  // namespace

// The plain way to run the days: in ascending order on the calling thread. It does nothing when n
// is 0 or less.
void oneAfterAnother(int n, const std::function<void(int)>& work) {
    for (int i = 0; i < n; ++i) work(i);
}

// A file that can't be read doesn't stop the others: its slot keeps the path and a fault, and
// parsing goes on.
ParsedStory parseStory(const StorySources& sources, const EachOf& eachDay) {
    ParsedStory parsed;
    // Each day's files are read into the day's own slots, so the days may be
    // parsed side by side (a day's script and tables take a millisecond or
    // two, and the app reads them at every start); the faults come out in
    // day order all the same.
    const auto readDay = [&](int day) {
        // Days are numbered from 1, slots from 0.
        const auto d = static_cast<std::size_t>(day - 1);
        const SourceFile& script = sources.scripts[d];
        if (script.bytes) {
            parsed.scripts[d] = readScript(script.path, *script.bytes, parsed.scriptFaults[d]);
            // scriptRead is an array of bool, so each day's flag is an object of its own and two
            // threads may set different days. A bit-packed vector<bool> would not allow that.
            parsed.scriptRead[d] = true;
        } else {
            parsed.scripts[d].path = script.path;
            unreadable(script, parsed.scriptFaults[d]);
        }
        const SourceFile& table = sources.tables[d];
        if (table.bytes) {
            parsed.tables[d] =
                readBranchTable(day, table.path, *table.bytes, parsed.tableFaults[d]);
        } else {
            parsed.tables[d].path = table.path;
            unreadable(table, parsed.tableFaults[d]);
        }
        const SourceFile& cues = sources.cues[d];
        if (cues.bytes) {
            parsed.cues[d] = readCueSheet(day, cues.path, *cues.bytes, parsed.cueFaults[d]);
        } else {
            // The path is kept even here because the cue sheet goes through checkCueSheet whether
            // it was read or not.
            parsed.cues[d].path = cues.path;
            unreadable(cues, parsed.cueFaults[d]);
        }
    };
    // The callback refers to locals of this function, so eachDay must not return while any work is
    // still running. It hands out 0-based numbers, hence d + 1.
    eachDay(kDayCount, [&](int d) { readDay(d + 1); });
    if (sources.layout.bytes) {
        parsed.layout =
            readLayoutNames(sources.layout.path, *sources.layout.bytes, parsed.layoutFaults);
    } else {
        parsed.layout.path = sources.layout.path;
        unreadable(sources.layout, parsed.layoutFaults);
    }
    if (sources.choices.bytes) {
        parsed.choices =
            readChoiceTexts(sources.choices.path, *sources.choices.bytes, parsed.choiceFaults);
        parsed.choicesRead = true;
    } else {
        unreadable(sources.choices, parsed.choiceFaults);
    }
    return parsed;
}

// Faults come out in a fixed order: choices, layout, then script, table and cues day by day, and
// shared bad-end titles last. When the check is cut short by an exception before its end,
// parsedOut is left untouched.
Diagnostics checkStory(const StorySources& sources, ParsedStory* parsedOut, const EachOf& eachDay) {
    Diagnostics out;
    try {
        ParsedStory parsed = parseStory(sources, eachDay);
        append(out, parsed.choiceFaults);
        append(out, parsed.layoutFaults);
        // A null pointer tells checkCueSheet that there are no layout names to compare with.
        const LayoutNames* layout = parsed.layout.names ? &parsed.layout : nullptr;
        std::vector<const ScriptFile*> readScripts;
        for (int day = 1; day <= kDayCount; ++day) {
            const auto d = static_cast<std::size_t>(day - 1);
            const ScriptFile& script = parsed.scripts[d];
            const BranchTableFile& table = parsed.tables[d];

            // A copy, so that `parsed` goes on holding just the faults found while reading.
            Diagnostics tableFaults = parsed.tableFaults[d];
            if (table.table) checkBranchTable(day, table, tableFaults);
            // Must be taken after checkBranchTable has added its faults: a table that reads well
            // can still be unsound, and then the routes are not walked.
            const bool tableSound = table.table && tableFaults.empty();

            Diagnostics scriptFaults = parsed.scriptFaults[d];
            if (parsed.scriptRead[d]) {
                readScripts.push_back(&script);
                checkScriptText(day, script, scriptFaults);
                // Against a table with faults of its own the script is still
                // checked: where the two disagree is worth knowing either way.
                if (table.table) {
                    checkScriptAgainstTable(script, *table.table, table.path, scriptFaults);
                } else {
                    checkScriptWithoutTable(day, script, scriptFaults);
                }
            }
            // A walk over a day already known to be out of shape would only
            // repeat its faults in other words.
            if (parsed.scriptRead[d] && tableSound && scriptFaults.empty()) {
                checkRoutes(script, table, scriptFaults);
            }
            append(out, scriptFaults);
            append(out, tableFaults);

            Diagnostics cueFaults = parsed.cueFaults[d];
            // Left empty for an unread script, which keeps "length unknown" apart from a script of
            // 0 lines.
            std::optional<std::int32_t> scriptLines;
            if (parsed.scriptRead[d]) scriptLines = static_cast<std::int32_t>(script.size());
            checkCueSheet(parsed.cues[d], scriptLines, layout, cueFaults);
            append(out, cueFaults);
        }
        // readScripts points into parsed.scripts, so this has to run before `parsed` is moved out
        // below.
        checkBadEndTitles(readScripts, out);
        if (parsedOut) *parsedOut = std::move(parsed);
    } catch (const std::exception& e) {
        // Only allocation failure can get here; the data is not fit to load.
        out.push_back({sources.scripts[0].path, 1,
                       std::string("the check could not be completed: ") + e.what()});
    }
    return out;
}

LoadResult loadStory(const StorySources& sources, const EachOf& eachDay) {
    LoadResult result;
    ParsedStory parsed;
    result.diagnostics = checkStory(sources, &parsed, eachDay);
    // The building below leans on this return: it dereferences each day's table, which is there
    // only if the table was read.
    if (!result.diagnostics.empty()) return result;
    try {
        std::array<Story::Lines, kDayCount> days;
        std::array<DayBranches, kDayCount> tables;
        std::array<CueSheet, kDayCount> cues;
        for (std::size_t d = 0; d < static_cast<std::size_t>(kDayCount); ++d) {
            days[d] = std::move(parsed.scripts[d].lines);
            tables[d] = std::move(*parsed.tables[d].table);
            // The length is taken from days[d], not from parsed.scripts[d], whose lines have just
            // been moved away.
            cues[d] = CueSheet(parsed.cues[d].cues, static_cast<std::int32_t>(days[d].size()));
        }
        result.story.emplace(std::move(days), std::move(parsed.choices),
                             BranchTable(std::move(tables)), std::move(cues));
    } catch (const std::exception& e) {
        // Keeps the rule that a story is set only when there are no diagnostics.
        result.story.reset();
        result.diagnostics.push_back(
            {sources.scripts[0].path, 1, std::string("the story could not be built: ") + e.what()});
    }
    return result;
}

LoadResult loadStory(const std::filesystem::path& dataDir, const EachOf& eachDay) {
    return loadStory(readStorySources(dataDir), eachDay);
}

}  // namespace story

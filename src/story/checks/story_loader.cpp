/*
 * Turns the raw bytes of a story's files into a Story, or into the list of faults that kept it
 * from being built. parseStory reads the files, checkStory runs the checks of each day and then
 * the ones that span days, and loadStory builds the Story only when the fault list came back
 * empty. A ParsedStory carries the data between these stages; its per-day vectors share one index,
 * day - 1. A file that could not be read leaves a fault in its slot, so the other files are still
 * checked in the same pass.
 */
#include "story/checks/story_loader.h"

#include <map>

#include "engine/utf.h"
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

// A marker's number names its row in the choice texts and one choice of the
// whole story: each stands in one day's table only, has its row, and every
// row belongs to a marker.
void checkMarkerNumbers(const ParsedStory& parsed, Diagnostics& out) {
    // Where a marker text was first met. `file` points into parsed.tables, which does not change
    // while the map lives.
    struct Place {
        int day;
        const BranchTableFile* file;
        std::size_t index;
    };
    std::map<std::u16string, Place> markers;
    // Goes false as soon as one day has no table. The search for ownerless rows at the end is then
    // skipped, because the missing table might be the one that names them.
    bool everyTable = true;
    for (int day = 1; day <= parsed.dayCount(); ++day) {
        const BranchTableFile& file = parsed.tables[static_cast<std::size_t>(day - 1)];
        if (!file.table) {
            everyTable = false;
            continue;
        }
        for (std::size_t k = 0; k < file.table->markers.size(); ++k) {
            const Marker& m = file.table->markers[k];
            const std::string p = "markers[" + std::to_string(k) + "].text";
            // emplace keeps the first entry, so each repeat is reported against the lowest day
            // that has the marker: with "5" in days 2, 4 and 6, the faults of days 4 and 6 both
            // name day 2.
            auto [it, fresh] = markers.emplace(m.text, Place{day, &file, k});
            if (!fresh) {
                // A repeat within the same day gets no fault here. Either kind of repeat skips the
                // row check below, so a missing row is reported once per marker text, not once per
                // use.
                if (it->second.day != day)
                    out.push_back({file.path, file.lineOf(p),
                                   "the marker \"" + engine::utf16ToUtf8(m.text) +
                                       "\" is already a choice of day " +
                                       std::to_string(it->second.day) + " (" +
                                       it->second.file->path + "); a marker's number names one "
                                       "choice of the whole story"});
                continue;
            }
            // A faulty row is reported as such; it is not missing as well.
            if (parsed.choicesRead && parsed.choiceFaults.empty() &&
                !parsed.choices.find(m.text)) {
                const std::string text = engine::utf16ToUtf8(m.text);
                out.push_back({parsed.choicesPath,
                               static_cast<int>(parsed.choices.rows().size()) + 1,
                               "no row for the marker \"" + text + "\" (a choice of day " +
                                   std::to_string(day) + ", " + file.path + ":" +
                                   std::to_string(file.lineOf(p)) + "); add one: " + text +
                                   ", the question, answer 1 and answer 2, separated by tabs"});
            }
        }
    }
    // A row can be called ownerless only when the rows and every day's table are known in full;
    // otherwise one bad file would bring a string of false faults.
    if (!parsed.choicesRead || !parsed.choiceFaults.empty() || !everyTable) return;
    for (const ChoiceRow& row : parsed.choices.rows()) {
        if (!markers.count(row.marker)) {
            out.push_back({parsed.choicesPath, row.fileLine,
                           "row " + std::to_string(row.fileLine) + " is for the marker \"" +
                               engine::utf16ToUtf8(row.marker) +
                               "\", which no day's branch table names"});
        }
    }
}

}  // namespace

// The default EachOf: runs the work in the caller's thread, in ascending order, and does nothing
// when n is 0.
void oneAfterAnother(int n, const std::function<void(int)>& work) {
    for (int i = 0; i < n; ++i) work(i);
}

// Expects `sources` to hold a script, a table and a cue sheet entry for each day up to dayCount(),
// since the entries are indexed without a check. eachDay must not return before all its work is
// done: the work refers to locals of this function.
ParsedStory parseStory(const StorySources& sources, const EachOf& eachDay) {
    ParsedStory parsed;
    const auto days = static_cast<std::size_t>(sources.dayCount());
    // Every per-day vector gets its full size before any day is read. Growing one later could move
    // its elements while another thread writes to them.
    parsed.scripts.resize(days);
    // One char a day rather than vector<bool>, whose packed bits would make the writes of
    // neighbouring days touch the same memory.
    parsed.scriptRead.assign(days, 0);
    parsed.scriptFaults.resize(days);
    parsed.tables.resize(days);
    parsed.tableFaults.resize(days);
    parsed.cues.resize(days);
    parsed.cueFaults.resize(days);
    // Each day's files are read into the day's own slots, so the days may be
    // parsed side by side (a day's script and tables take a millisecond or
    // two, and the app reads them at every start); the faults come out in
    // day order all the same.
    const auto readDay = [&](int day) {
        const auto d = static_cast<std::size_t>(day - 1);
        const SourceFile& script = sources.scripts[d];
        if (script.bytes) {
            parsed.scripts[d] = readScript(script.path, *script.bytes, parsed.scriptFaults[d]);
            parsed.scriptRead[d] = true;
        } else {
            // An unread script keeps its path but has no lines. What tells it from a script that
            // is merely empty is scriptRead, which stays 0.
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
            parsed.cues[d].path = cues.path;
            unreadable(cues, parsed.cueFaults[d]);
        }
    };
    // Work numbers count from 0 and days from 1, so work(0) reads day 1.
    eachDay(sources.dayCount(), [&](int d) { readDay(d + 1); });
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
        // Set only when the rows were read; checkMarkerNumbers uses the path only behind
        // choicesRead.
        parsed.choicesPath = sources.choices.path;
    } else {
        unreadable(sources.choices, parsed.choiceFaults);
    }
    return parsed;
}

// Faults come out in a fixed order: stray scripts, choice texts, layout, then script, table and
// cues day by day, and last the checks across days. `parsedOut` receives the parsed files even
// when there are faults, but stays untouched if an exception cuts the check short.
Diagnostics checkStory(const StorySources& sources, ParsedStory* parsedOut, const EachOf& eachDay) {
    Diagnostics out;
    try {
        ParsedStory parsed = parseStory(sources, eachDay);
        for (const std::string& stray : sources.strayScripts) {
            out.push_back({stray, 1,
                           "this day script stands after a gap: the days are " +
                               scriptFileName(1) + ", " + scriptFileName(2) +
                               ", ... numbered without gaps, and this folder's end at " +
                               scriptFileName(sources.dayCount())});
        }
        append(out, parsed.choiceFaults);
        append(out, parsed.layoutFaults);
        // Null when the layout names could not be read. It points into `parsed`, as do the entries
        // of readScripts, so `parsed` must stay in place until the last check has run.
        const LayoutNames* layout = parsed.layout.names ? &parsed.layout : nullptr;
        std::vector<const ScriptFile*> readScripts;
        for (int day = 1; day <= parsed.dayCount(); ++day) {
            const auto d = static_cast<std::size_t>(day - 1);
            const ScriptFile& script = parsed.scripts[d];
            const BranchTableFile& table = parsed.tables[d];

            // A copy, so that parsed.tableFaults keeps only the reader's faults while the checks
            // add theirs here. Script and cue faults are handled the same way.
            Diagnostics tableFaults = parsed.tableFaults[d];
            if (table.table) checkBranchTable(day, table, tableFaults);
            // Needs a table and no fault from either the reader or checkBranchTable; only then may
            // the route walk further down rely on it.
            const bool tableSound = table.table && tableFaults.empty();

            Diagnostics scriptFaults = parsed.scriptFaults[d];
            if (parsed.scriptRead[d]) {
                // Unread scripts stay out of this list, so the title check across days sees only
                // scripts with real contents.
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
            // Stays empty when the script was not read, which is different from 0, the count of a
            // script that was read and has no entries.
            std::optional<std::int32_t> scriptLines;
            if (parsed.scriptRead[d]) scriptLines = static_cast<std::int32_t>(script.size());
            checkCueSheet(parsed.cues[d], scriptLines, layout, cueFaults);
            append(out, cueFaults);
        }
        checkBadEndTitles(readScripts, out);
        checkMarkerNumbers(parsed, out);
        // Comes last because the move empties what `layout` and readScripts point to.
        if (parsedOut) *parsedOut = std::move(parsed);
    } catch (const std::exception& e) {
        // Only allocation failure can get here; the data is not fit to load.
        out.push_back({sources.choices.path, 1,
                       std::string("the check could not be completed: ") + e.what()});
    }
    return out;
}

LoadResult loadStory(const StorySources& sources, const EachOf& eachDay) {
    LoadResult result;
    ParsedStory parsed;
    result.diagnostics = checkStory(sources, &parsed, eachDay);
    // Past this point the list is empty. A table file that could not be read would have put a
    // fault in it, which is why the loop below takes each table without testing for it.
    if (!result.diagnostics.empty()) return result;
    try {
        std::vector<Story::Lines> days;
        std::vector<DayBranches> tables;
        std::vector<CueSheet> cues;
        for (std::size_t d = 0; d < static_cast<std::size_t>(parsed.dayCount()); ++d) {
            days.push_back(std::move(parsed.scripts[d].lines));
            tables.push_back(std::move(*parsed.tables[d].table));
            // The count comes from days.back() because the script's own lines were moved out two
            // statements earlier. The cue sheet is cut to exactly this many lines.
            cues.emplace_back(parsed.cues[d].cues, static_cast<std::int32_t>(days.back().size()));
        }
        result.story.emplace(std::move(days), std::move(parsed.choices),
                             BranchTable(std::move(tables)), std::move(cues));
    } catch (const std::exception& e) {
        // Keeps the rule that a result with diagnostics carries no story.
        result.story.reset();
        result.diagnostics.push_back(
            {sources.choices.path, 1, std::string("the story could not be built: ") + e.what()});
    }
    return result;
}

LoadResult loadStory(const std::filesystem::path& dataDir, const EachOf& eachDay) {
    return loadStory(readStorySources(dataDir), eachDay);
}

}  // namespace story

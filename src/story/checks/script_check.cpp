/*
 * Tests script entries at three levels: the characters and shape of a single entry, the relations
 * between entries of one script, and the bad-end titles across several scripts. When a branch
 * table is given, its lists are first spread into arrays indexed by entry, so that one pass can
 * ask what an entry must be and what it must not be. badEndTitle is the common test for a
 * well-formed bad-end line. A fault does not end a check: findings are added to the caller's
 * Diagnostics and the pass goes on.
 */
#include "story/checks/script_check.h"

#include <algorithm>
#include <map>
#include <optional>

#include "engine/utf.h"
#include "story/readers/fault_tally.h"
#include "story/readers/message_text.h"
#include "story/readers/choice_texts_file.h"

namespace story {
namespace {

constexpr std::string_view kBadEnd = "BADEND";
constexpr std::string_view kOpenBracket = "「";
constexpr std::string_view kCloseBracket = "」";
constexpr char16_t kIdeographicSpace = 0x3000;

bool isDigitsOnly(std::string_view s) {
    // std::all_of is true for an empty range, so without the first test an empty entry would count
    // as digits.
    return !s.empty() &&
           std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}


bool isWhiteSpace(char16_t c) {
    // U+3000 is left out because entries may hold it. Tab and carriage return are included, but
    // checkScriptText handles both before it asks here.
    return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
           (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F;
}

bool isControl(char16_t c) {
    // Overlaps isWhiteSpace at 0x09 to 0x0D and at 0x85. checkScriptText asks isWhiteSpace first,
    // so a character in both sets is not reported as a control character.
    return c < 0x20 || (c >= 0x7F && c <= 0x9F);
}

}  // namespace

// The title is a view into `entry`, so the string behind it must outlive the result.
std::optional<std::string_view> badEndTitle(std::string_view entry) {
    const std::size_t head = kBadEnd.size() + kOpenBracket.size();
    // In UTF-8 each bracket takes three bytes, so `head` is 6 + 3 = 9 and an entry needs more than
    // 12 bytes; an empty title is refused. This test also keeps the substr positions below within
    // the entry.
    if (entry.size() <= head + kCloseBracket.size()) return std::nullopt;
    if (entry.substr(0, kBadEnd.size()) != kBadEnd) return std::nullopt;
    if (entry.substr(kBadEnd.size(), kOpenBracket.size()) != kOpenBracket) return std::nullopt;
    if (entry.substr(entry.size() - kCloseBracket.size()) != kCloseBracket) return std::nullopt;
    // "BADEND「AB」" has 14 bytes in UTF-8, so the title is the 14 - 9 - 3 = 2 bytes from offset 9.
    return entry.substr(head, entry.size() - head - kCloseBracket.size());
}

void checkScriptText(int, const ScriptFile& script, Diagnostics& out) {
    const std::string& path = script.path;
    FaultTally tabs(path, "with a tab", out);
    FaultTally spaces(path, "with white space other than U+3000", out);
    FaultTally controls(path, "with control characters", out);
    FaultTally edges(path, "that begin or end with an ideographic space", out);
    for (std::size_t i = 0; i < script.size(); ++i) {
        // The same entry in two encodings, under one index: the tests for fixed text compare the
        // UTF-8 bytes, while the character tests need UTF-16, where U+3000 is a single unit.
        const std::string& raw = script.entries[i];
        const std::u16string& text = script.lines[i];
        const int line = entryLine(i);
        auto name = [i] { return entryName(i); };

        // One flag per kind of character, reset for each entry: an entry with five tabs gives one
        // message about tabs, and can still give one about white space and one about control
        // characters.
        bool sawTab = false, sawSpace = false, sawControl = false;
        for (char16_t c : text) {
            if (c == u'\t') {
                if (!sawTab) tabs.add(line, name() + " contains a tab");
                sawTab = true;
            } else if (c == u'\r') {
                // Reported with the line ends.
            } else if (isWhiteSpace(c)) {
                if (!sawSpace) {
                    spaces.add(line, name() + " contains the white-space character " +
                                         codePointName(c) +
                                         "; the only white space an entry may hold is the "
                                         "ideographic space U+3000 between sentences");
                }
                sawSpace = true;
            } else if (isControl(c)) {
                if (!sawControl) {
                    controls.add(line,
                                 name() + " contains the control character " + codePointName(c));
                }
                sawControl = true;
            }
        }
        // An entry with the space at both ends, or consisting of that one space, gets only this
        // first message.
        if (!text.empty() && text.front() == kIdeographicSpace) {
            edges.add(line, name() +
                                " begins with an ideographic space (U+3000); it may only "
                                "separate sentences");
        } else if (!text.empty() && text.back() == kIdeographicSpace) {
            edges.add(line, name() +
                                " ends with an ideographic space (U+3000); it may only "
                                "separate sentences");
        }

        // A missing bracket, an empty title or text after the closing bracket all end up here.
        // checkScriptAgainstTable leaves such entries to this message.
        if (raw.substr(0, kBadEnd.size()) == kBadEnd && !badEndTitle(raw)) {
            out.push_back({path, line,
                           name() + " begins with BADEND but is not a bad-end line; write it as "
                                    "BADEND「title」 with nothing before or after"});
        }
        // Marker texts pass here wherever they stand; their position is a matter for the checks
        // below.
        if (isDigitsOnly(raw) && !isMarkerText(raw)) {
            out.push_back({path, line,
                           name() + " consists of digits alone (" + quoteText(raw) +
                               "); only a marker text may: a choice's number, with no leading "
                               "zero"});
        }
    }
}

void checkScriptWithoutTable(int, const ScriptFile& script, Diagnostics& out) {
    const std::string& path = script.path;
    std::map<std::string, std::size_t> firstAt;
    for (std::size_t i = 0; i < script.size(); ++i) {
        const std::string& raw = script.entries[i];
        if (!isMarkerText(raw)) continue;
        // The map keeps the first position, so a third copy of a marker is also reported against
        // the first.
        if (auto it = firstAt.find(raw); it != firstAt.end()) {
            out.push_back({path, entryLine(i),
                           entryName(i) + " repeats the marker \"" + raw + "\" of entry " +
                               std::to_string(it->second) + "; each marker text stands once"});
            continue;
        }
        firstAt.emplace(raw, i);
    }

    // The loop has no step of its own: it moves by one past ordinary entries and by a whole run
    // past a bad end.
    for (std::size_t i = 0; i < script.size();) {
        if (!badEndTitle(script.entries[i])) {
            ++i;
            continue;
        }
        std::size_t j = i + 1;
        while (j < script.size() && script.entries[j] == script.entries[i]) ++j;
        // Entries 40, 41 and 42 with the same bad-end text give j - i = 3 and a single message at
        // entry 40. Two different titles side by side form two runs, each reported if it has one
        // line.
        if (j - i != 2) {
            out.push_back({path, entryLine(i),
                           "the bad end at " + entryName(i) + " has " + std::to_string(j - i) +
                               (j - i == 1 ? " line" : " lines") +
                               "; a bad end is two identical lines"});
        }
        i = j;
    }

    // An empty script passes, and only the final entry is looked at.
    if (!script.entries.empty() && !script.entries.back().empty()) {
        out.push_back({path, entryLine(script.size() - 1),
                       "the last entry must be empty: every day ends with empty lines that no "
                       "route reaches"});
    }
}

void checkScriptAgainstTable(const ScriptFile& script, const DayBranches& table,
                             const std::string& tablePath, Diagnostics& out) {
    const std::string& path = script.path;
    const auto size = static_cast<std::int64_t>(script.size());
    if (size != table.lines) {
        // One past the shorter length, counted from 1. With 480 entries and a table of 478 it is
        // 479, the first surplus entry.
        const std::int64_t line = std::min<std::int64_t>(size, table.lines) + 1;
        out.push_back({path, static_cast<int>(line),
                       "the script holds " + std::to_string(size) + " entries; its branch table (" +
                           tablePath + ") gives " + std::to_string(table.lines)});
    }
    // Only entries known to both sides are compared, so a difference in length gives one message
    // instead of one for each surplus entry.
    const std::size_t n = static_cast<std::size_t>(std::min<std::int64_t>(size, table.lines));

    // What the table says of each line.
    std::vector<const Marker*> markerAt(n, nullptr);
    // Both lines of a bad end lead to the same marker, which the message below uses to tell the
    // first from the second.
    std::vector<const Marker*> badEndAt(n, nullptr);
    // Holds the reason an entry must be empty, worded for the message. Null means it must hold
    // text.
    std::vector<const char*> emptyBecause(n, nullptr);
    std::vector<const char*> repeatBecause(n, nullptr);
    // The indexes in the table may be negative or beyond the shorter length; those are skipped,
    // since each write below depends on this test.
    auto inside = [n](std::int32_t i) { return i >= 0 && static_cast<std::size_t>(i) < n; };
    for (const auto& m : table.markers) {
        if (inside(m.line)) markerAt[static_cast<std::size_t>(m.line)] = &m;
        if (inside(m.badEndFirst)) badEndAt[static_cast<std::size_t>(m.badEndFirst)] = &m;
        if (inside(m.badEndSecond)) badEndAt[static_cast<std::size_t>(m.badEndSecond)] = &m;
    }
    for (const auto& j : table.mergeJumps) {
        if (inside(j.line)) emptyBecause[static_cast<std::size_t>(j.line)] = "it is a merge line";
    }
    // Written after the merge lines, so an entry in both lists is explained as one that no route
    // reaches.
    for (auto i : table.neverShown) {
        if (inside(i)) emptyBecause[static_cast<std::size_t>(i)] = "no route reaches it";
    }
    for (auto i : table.autoAdvance) {
        if (inside(i)) repeatBecause[static_cast<std::size_t>(i)] = "an automatic-advance line";
    }
    for (auto i : table.runEnds) {
        if (inside(i)) repeatBecause[static_cast<std::size_t>(i)] = "a run-end line";
    }
    // Comes last so that its reason wins where the clear line is also listed as a run end.
    if (inside(table.clearLine))
        repeatBecause[static_cast<std::size_t>(table.clearLine)] = "the clear line";

    for (std::size_t i = 0; i < n; ++i) {
        const std::string& raw = script.entries[i];
        const int line = entryLine(i);
        const std::string name = entryName(i);

        if (const Marker* m = markerAt[i]) {
            const std::string text = engine::utf16ToUtf8(m->text);
            if (raw != text) {
                out.push_back({path, line,
                               name + " must be the marker \"" + text +
                                   "\" (the branch table puts it here); found " + quoteText(raw)});
            }
        } else if (const Marker* own =
                       isMarkerText(raw) ? table.markerOf(script.lines[i]) : nullptr) {
            // The text belongs to a marker of the table, but this entry is not where the table
            // puts it. Such a misplaced marker can give two messages, one here and one at the
            // entry where it is absent.
            out.push_back({path, line,
                           name + " holds the marker \"" + engine::utf16ToUtf8(own->text) +
                               "\", which the branch table puts at entry " +
                               std::to_string(own->line)});
        } else if (isMarkerText(raw)) {
            out.push_back({path, line,
                           name + " holds \"" + raw +
                               "\", a marker text, but the branch table (" + tablePath +
                               ") has no marker here; add the choice to its \"markers\""});
        }

        if (const Marker* m = badEndAt[i]) {
            // An entry that begins with BADEND but is malformed is passed over, because
            // checkScriptText already reports it.
            if (!badEndTitle(raw) && raw.substr(0, kBadEnd.size()) != kBadEnd) {
                out.push_back(
                    {path, line,
                     name + " must be a bad-end line, BADEND「title」: it is the " +
                         (static_cast<std::int32_t>(i) == m->badEndFirst ? "first" : "second") +
                         " line of the bad end of marker \"" + engine::utf16ToUtf8(m->text) +
                         "\""});
            }
        } else if (badEndTitle(raw)) {
            out.push_back({path, line,
                           name + " is a bad-end line, but the branch table has no bad end here"});
        }

        // The rule holds both ways: a listed entry must be empty, and an entry that is not listed
        // must not be.
        if (const char* why = emptyBecause[i]) {
            if (!raw.empty()) {
                out.push_back({path, line, name + " must be empty: " + why});
            }
        } else if (raw.empty()) {
            out.push_back({path, line,
                           name + " is empty; an empty entry may stand only at a merge line or "
                                  "at a line that no route reaches"});
        }

        // The second line of a bad end equals the first, so it passes only when the table also
        // lists it as a run end, an automatic advance or the clear line.
        if (const char* why = repeatBecause[i]) {
            if (i == 0 || raw != script.entries[i - 1]) {
                out.push_back({path, line,
                               name + " must repeat entry " + std::to_string(i == 0 ? 0 : i - 1) +
                                   ": it is " + why});
            }
        } else if (i > 0 && !raw.empty() && raw == script.entries[i - 1]) {
            // Neighbouring empty entries are equal too, but are not counted as repeats; whether
            // they may be empty is settled above.
            out.push_back({path, line,
                           name + " repeats entry " + std::to_string(i - 1) +
                               "; only run-end and automatic-advance lines repeat the line "
                               "before them"});
        }
    }
}

void checkBadEndTitles(const std::vector<const ScriptFile*>& scripts, Diagnostics& out) {
    struct Place {
        // Points at the caller's script, so the scripts must stay in place during the call.
        const ScriptFile* script;
        std::size_t index;
    };
    // One map for all scripts. The order of `scripts` decides which use of a title stands and
    // which is reported.
    std::map<std::string, Place> seen;
    for (const ScriptFile* script : scripts) {
        for (std::size_t i = 0; i < script->size(); ++i) {
            const std::string& raw = script->entries[i];
            // Only the entry directly before is compared, so the same bad end further down the
            // same script is still reported as a reused title.
            const auto title = badEndTitle(raw);
            // The second line of a pair is the same bad end.
            if (!title || (i > 0 && script->entries[i - 1] == raw)) continue;
            // Copied because badEndTitle returns only a view, while the map needs a string of its
            // own.
            const std::string key(*title);
            // An existing key is left as it is, so later uses of a title all refer back to its
            // first place.
            auto [it, fresh] = seen.emplace(key, Place{script, i});
            if (!fresh) {
                out.push_back({script->path, entryLine(i),
                               "the bad-end title 「" + printableText(key, 40) +
                                   "」 is used already by the bad end at " +
                                   it->second.script->path + " entry " +
                                   std::to_string(it->second.index) +
                                   "; no two bad ends share a title"});
            }
        }
    }
}

}  // namespace story

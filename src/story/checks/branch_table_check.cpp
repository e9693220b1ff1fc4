/*
 * Checks one day's branch table against the rules that tie its lines together and appends a fault,
 * with its place in the file, for each rule broken. checkBranchTable() skips a file without a
 * table; otherwise a TableChecker runs every check in turn. The checks read the same table and
 * change nothing in it, and most go on after a fault, so one run can report many. Only a day
 * without lines stops the run early, as the other checks need a last line to measure against.
 */
#include "story/checks/branch_table_check.h"

#include <algorithm>
#include <set>

#include "engine/utf.h"
#include "story/readers/message_text.h"
#include "story/readers/choice_texts_file.h"

namespace story {
namespace {

// Builds the JSON path of a list entry: at("markers", 2) gives "markers[2]". The same text serves
// in messages and for finding the line in the file.
std::string at(const std::string& list, std::size_t index) {
    return list + "[" + std::to_string(index) + "]";
}

std::string num(std::int32_t n) {
    return std::to_string(n);
}

// Lives for a single check and holds references to the file, its table and the diagnostics, so all
// three must outlast it.
class TableChecker {
  public:
    // The table is dereferenced here, so the file must have one; checkBranchTable() tests that
    // first. The never-shown lines are copied into a set because nextShown() looks them up one
    // after another.
    TableChecker(int day, const BranchTableFile& file, Diagnostics& out)
        : day_(day),
          file_(file),
          t_(*file.table),
          out_(out),
          neverShown_(t_.neverShown.begin(), t_.neverShown.end()) {}

    void run() {
        // Without this stop the last line, lines - 1, would be negative and every range message
        // would make no sense.
        if (t_.lines < 1) {
            fault("lines", "lines must be at least 1");
            return;
        }
        inRange(t_.clearLine, "clearLine");
        checkMarkers();
        checkRunEnds();
        checkRetryRewinds();
        checkList(t_.autoAdvance, "autoAdvance");
        checkList(t_.checkpoints, "checkpoints");
        checkList(t_.neverShown, "neverShown");
        checkMergeJumps();
        checkSlider();
        checkOneKindPerLine();
        if (std::find(t_.neverShown.begin(), t_.neverShown.end(), t_.lines - 1) ==
            t_.neverShown.end()) {
            fault("neverShown", "neverShown must hold the last line " + num(t_.lines - 1) +
                                    ": every day ends with empty lines that no route reaches");
        }
    }

  private:
    // The path does double duty: lineOf() turns it into the line to report, so it must name the
    // entry at fault as the JSON file spells it.
    void fault(const std::string& jsonPath, std::string message) {
        out_.push_back({file_.path, file_.lineOf(jsonPath), std::move(message)});
    }

    // Lines count from 0: in a day of 50 lines, 49 passes and 50 is reported as past the last
    // line, 49. The result lets a caller skip checks that build on the index.
    bool inRange(std::int32_t index, const std::string& jsonPath) {
        if (index < t_.lines) return true;
        fault(jsonPath, jsonPath + " is " + num(index) + ", past the last line of the day (" +
                            num(t_.lines - 1) + ")");
        return false;
    }

    // The index right after `from` that is not listed as never shown: where
    // the story goes on past a run of empty lines.
    std::int32_t nextShown(std::int32_t from) const {
        // With 31 and 32 never shown, starting from 30 gives 33; with 31 shown it gives 31 at
        // once. The set is finite, so the loop ends, though the result may lie past the last line
        // of the day.
        std::int32_t i = from + 1;
        while (neverShown_.count(i)) ++i;
        return i;
    }

    void checkMarkers() {
        const auto& markers = t_.markers;
        for (std::size_t k = 0; k < markers.size(); ++k) {
            const Marker& m = markers[k];
            const std::string p = at("markers", k);
            const std::string text = engine::utf16ToUtf8(m.text);
            const std::string label = "marker \"" + text + "\"";
            if (!isMarkerText(text)) {
                fault(p + ".text", p + ".text is " + quoteText(text) +
                                       "; a marker text is the choice's number: digits, no "
                                       "leading zero");
            }
            // Looks only at earlier markers and stops at the first match, so each pair is reported
            // once, at the later marker.
            for (std::size_t j = 0; j < k; ++j) {
                if (markers[j].text == m.text) {
                    fault(p + ".text", label + " stands twice in the day, at " +
                                           at("markers", j) + " and here");
                    break;
                }
            }
            // Lines must rise strictly from marker to marker. checkBadEnd() relies on this order
            // when it takes the next marker's line as the end of the section.
            if (k > 0 && m.line <= markers[k - 1].line) {
                fault(p + ".line", p + ".line (" + num(m.line) + ") must come after " +
                                       at("markers", k - 1) + ".line (" + num(markers[k - 1].line) +
                                       ")");
            }
            // Kept for checkBadEnd(), which doesn't compare the bad end with a marker line that is
            // itself out of range.
            const bool lineOk = inRange(m.line, p + ".line");
            if (m.answer1 != m.line + 1) {
                fault(p + ".answer1", label + ": answer 1 must go to the line after the marker (" +
                                          num(m.line + 1) + "), not " + num(m.answer1));
            }
            // Answer 1 already takes the line right after the marker, so for a marker at 10,
            // answer 1 goes to 11 and answer 2 to 12 or later.
            if (m.answer2 <= m.line + 1) {
                fault(p + ".answer2", label +
                                          ": answer 2 must go past the line after the marker (" +
                                          num(m.line + 1) + "), not to " + num(m.answer2));
            }
            inRange(m.answer2, p + ".answer2");
            if (m.wrong != 1 && m.wrong != 2) {
                fault(p + ".wrong", label +
                                        ": wrong must be 1 or 2 (the answer that ends in the "
                                        "bad end), not " +
                                        num(m.wrong));
            }
            checkBadEnd(k, p, label, lineOk);
        }
    }

    // Goes from the shape of the bad end to its place and then to the branches around it. Each
    // stage returns on a fault, since the next would compare against numbers already known to be
    // wrong.
    void checkBadEnd(std::size_t k, const std::string& p, const std::string& label, bool lineOk) {
        const Marker& m = t_.markers[k];
        const std::string badEnd = p + ".badEnd";
        if (m.badEndSecond != m.badEndFirst + 1) {
            fault(badEnd, label + ": the bad end must be two consecutive lines, not " +
                              num(m.badEndFirst) + ", " + num(m.badEndSecond));
            return;
        }
        // The range test stands first so that a bad end past the day is reported even when the
        // marker line is out of range too.
        if (!inRange(m.badEndSecond, badEnd) || !lineOk) return;
        // With markers at 10 and 40, the first section runs from 11 to 39; the last marker's
        // section runs to the end of the day.
        const std::int32_t sectionEnd =
            k + 1 < t_.markers.size() ? t_.markers[k + 1].line - 1 : t_.lines - 1;
        if (m.badEndFirst <= m.line || m.badEndSecond > sectionEnd) {
            fault(badEnd, label + ": the bad end " + num(m.badEndFirst) + ", " +
                              num(m.badEndSecond) + " must lie inside its section (" +
                              num(m.line + 1) + " to " + num(sectionEnd) + ")");
            return;
        }
        // When answer 1 is wrong its branch runs into the bad end, and answer 2 must land just
        // past it: a bad end at 15, 16 needs answer 2 at 17.
        if (m.wrong == 1 && m.answer2 != m.badEndSecond + 1) {
            fault(p + ".answer2", label +
                                      ": answer 1 is wrong, so answer 2 must go to the line "
                                      "after the bad end (" +
                                      num(m.badEndSecond + 1) + "), not " + num(m.answer2));
        }
        if (m.wrong != 2) return;
        // Answer 2 may point straight at the first line of its bad end, as equality passes; only a
        // later target is a fault.
        if (m.answer2 > m.badEndFirst) {
            fault(p + ".answer2", label + ": answer 2 is wrong, so its target (" + num(m.answer2) +
                                      ") must come before its bad end " + num(m.badEndFirst) +
                                      ", " + num(m.badEndSecond));
            return;
        }
        // Answer 1's branch is closed by a merge line (or, in the last section,
        // by the clear line) that stands before answer 2's target.
        const MergeJump* closing = nullptr;
        // Takes the merge line nearest after the marker and before answer 2's target, whatever the
        // order of the list.
        for (const auto& j : t_.mergeJumps) {
            if (j.line > m.line && j.line < m.answer2 && (!closing || j.line < closing->line)) {
                closing = &j;
            }
        }
        if (closing) {
            if (closing->target != nextShown(m.badEndSecond)) {
                fault(p, label + ": the merge line " + num(closing->line) +
                             " that closes answer 1's branch must lead to " +
                             num(nextShown(m.badEndSecond)) +
                             ", the first line shown after the bad end, not to " +
                             num(closing->target));
            }
            if (m.answer2 != nextShown(closing->line)) {
                fault(p + ".answer2", label +
                                          ": answer 2's branch must begin right after the "
                                          "empty lines that close answer 1's, at " +
                                          num(nextShown(closing->line)) + ", not at " +
                                          num(m.answer2));
            }
        } else if (t_.clearLine > m.line && t_.clearLine < m.answer2) {
            // Unlike after a merge line, never-shown lines are not skipped here: answer 2 must
            // stand directly after the clear line.
            if (m.answer2 != t_.clearLine + 1) {
                fault(p + ".answer2", label +
                                          ": answer 2's branch must begin right after the "
                                          "clear line, at " +
                                          num(t_.clearLine + 1) + ", not at " + num(m.answer2));
            }
        } else {
            fault(p, label +
                         ": answer 2 is wrong, but no merge line closes answer 1's branch "
                         "before answer 2's target " +
                         num(m.answer2));
        }
    }

    // Compares the list with the markers in both directions: each bad end must be listed, and each
    // entry must be a bad end's second line or the clear line. Range and repeats are left to
    // checkList().
    void checkRunEnds() {
        const auto& runEnds = t_.runEnds;
        checkList(runEnds, "runEnds");
        for (std::size_t k = 0; k < t_.markers.size(); ++k) {
            const Marker& m = t_.markers[k];
            if (std::find(runEnds.begin(), runEnds.end(), m.badEndSecond) == runEnds.end()) {
                fault("runEnds", "runEnds lacks " + num(m.badEndSecond) +
                                     ", the second line of the bad end of marker \"" +
                                     engine::utf16ToUtf8(m.text) + "\"");
            }
        }
        for (std::size_t i = 0; i < runEnds.size(); ++i) {
            const bool badEnd =
                std::any_of(t_.markers.begin(), t_.markers.end(),
                            [&](const Marker& m) { return m.badEndSecond == runEnds[i]; });
            if (!badEnd && runEnds[i] != t_.clearLine) {
                fault(at("runEnds", i), at("runEnds", i) + " (" + num(runEnds[i]) +
                                            ") is neither the second line of a bad end nor the "
                                            "clear line");
            }
        }
        // An empty list is tested first, because back() on an empty vector is undefined.
        if (runEnds.empty() || runEnds.back() != t_.clearLine) {
            fault("runEnds", "runEnds must end with the clear line " + num(t_.clearLine));
        }
    }

    // Pairs and markers must match both ways. A marker at 10 with its bad end at 15, 16 needs the
    // pair [16, 10], and a pair that fits no marker is a fault.
    void checkRetryRewinds() {
        const auto& rewinds = t_.retryRewinds;
        for (const Marker& m : t_.markers) {
            const bool found =
                std::any_of(rewinds.begin(), rewinds.end(), [&](const RetryRewind& r) {
                    return r.runEnd == m.badEndSecond && r.marker == m.line;
                });
            if (!found) {
                fault("retryRewinds", "retryRewinds lacks [" + num(m.badEndSecond) + ", " +
                                          num(m.line) +
                                          "], the rewind of the bad end of marker \"" +
                                          engine::utf16ToUtf8(m.text) + "\"");
            }
        }
        std::set<std::int32_t> seen;
        for (std::size_t i = 0; i < rewinds.size(); ++i) {
            const RetryRewind& r = rewinds[i];
            const std::string p = at("retryRewinds", i);
            const bool known = std::any_of(
                t_.markers.begin(), t_.markers.end(),
                [&](const Marker& m) { return r.runEnd == m.badEndSecond && r.marker == m.line; });
            if (!known) {
                fault(p, p + " [" + num(r.runEnd) + ", " + num(r.marker) +
                             "] does not lead from the second line of a bad end back to its "
                             "marker line" +
                             (r.runEnd == t_.clearLine ? "; the clear line has no rewind" : ""));
            }
            // Only the run-end line is remembered, so a second pair for it is a fault whether or
            // not it names the same marker; each run end has one way back.
            if (!seen.insert(r.runEnd).second) {
                fault(p, p + ": the run-end line " + num(r.runEnd) + " has a rewind already");
            }
        }
    }

    void checkList(const std::vector<std::int32_t>& list, const std::string& name) {
        std::set<std::int32_t> seen;
        for (std::size_t i = 0; i < list.size(); ++i) {
            inRange(list[i], at(name, i));
            // insert() reports false for a value already in the set, so the fault falls on the
            // repeat and not on the first entry.
            if (!seen.insert(list[i]).second) {
                fault(at(name, i), name + " lists " + num(list[i]) + " twice");
            }
        }
    }

    void checkMergeJumps() {
        std::set<std::int32_t> seen;
        for (std::size_t i = 0; i < t_.mergeJumps.size(); ++i) {
            const MergeJump& j = t_.mergeJumps[i];
            const std::string p = at("mergeJumps", i);
            const std::string label = "the merge jump " + num(j.line) + " → " + num(j.target);
            inRange(j.line, p + "[0]");
            inRange(j.target, p + "[1]");
            // A jump to its own line is refused along with a backward one, so following merge
            // jumps can't loop.
            if (j.target <= j.line) {
                fault(p, label + " must go forward");
            }
            // As checkOneKindPerLine() forbids a checkpoint to be a merge line, this also keeps
            // one merge jump from landing on another.
            if (!t_.isCheckpoint(j.target)) {
                fault(p, label + ": its target must be a checkpoint");
            }
            if (!seen.insert(j.line).second) {
                fault(p, p + ": the line " + num(j.line) + " has a merge jump already");
            }
        }
    }

    void checkSlider() {
        if (t_.sliderMax != t_.clearLine) {
            fault("slider.max", "slider.max (" + num(t_.sliderMax) + ") must be the clear line (" +
                                    num(t_.clearLine) + ")");
        }
        if (t_.sliderLabel.empty()) fault("slider.label", "slider.label must not be empty");
        const auto& segments = t_.sliderSegments;
        for (std::size_t i = 0; i < segments.size(); ++i) {
            const SliderSegment& s = segments[i];
            const std::string p = at("slider.segments", i);
            if (s.first > s.last) {
                fault(p, p + ": first (" + num(s.first) + ") must not exceed last (" + num(s.last) +
                             ")");
            }
            inRange(s.first, p + "[0]");
            if (s.value > t_.sliderMax) {
                fault(p, p + ": the shown value " + num(s.value) +
                             " is past the slider's maximum " + num(t_.sliderMax));
            }
            for (std::size_t k = 0; k < i; ++k) {
                // Both ends belong to a segment: 5 to 9 and 9 to 12 overlap at 9, while 5 to 9 and
                // 10 to 12 don't. Each pair is compared once, and the fault falls on the later
                // one.
                if (s.first <= segments[k].last && segments[k].first <= s.last) {
                    fault(p, p + " overlaps " + at("slider.segments", k));
                }
            }
        }
    }

    // Gathers every line that has a role, then looks for lines with two different roles. Merge
    // targets are not gathered, since they must be checkpoints and would clash with their own
    // entry.
    void checkOneKindPerLine() {
        struct Claim {
            const char* kind;
            std::string path;
        };
        // Entries with the same line keep the order they were inserted in, so the first claim on a
        // line follows the order below: markers, run ends, automatic advances, checkpoints,
        // never-shown lines, merge lines.
        std::multimap<std::int32_t, Claim> claims;
        for (std::size_t k = 0; k < t_.markers.size(); ++k) {
            claims.insert({t_.markers[k].line, {"a marker line", at("markers", k) + ".line"}});
        }
        auto claimAll = [&](const std::vector<std::int32_t>& list, const char* kind,
                            const std::string& name) {
            for (std::size_t i = 0; i < list.size(); ++i) {
                claims.insert({list[i], {kind, at(name, i)}});
            }
        };
        claimAll(t_.runEnds, "a run-end line", "runEnds");
        claimAll(t_.autoAdvance, "an automatic-advance line", "autoAdvance");
        claimAll(t_.checkpoints, "a checkpoint", "checkpoints");
        claimAll(t_.neverShown, "a line no route reaches", "neverShown");
        for (std::size_t i = 0; i < t_.mergeJumps.size(); ++i) {
            claims.insert({t_.mergeJumps[i].line, {"a merge line", at("mergeJumps", i)}});
        }
        for (auto it = claims.begin(); it != claims.end();) {
            auto end = claims.upper_bound(it->first);
            const Claim& first = it->second;
            // Later claims are compared with the first one only. A line that is an automatic
            // advance, a checkpoint and a merge line gives two faults, both naming the automatic
            // advance.
            for (auto other = std::next(it); other != end; ++other) {
                // Made a std::string so that the texts are compared; two char pointers would
                // compare addresses.
                if (std::string(other->second.kind) == first.kind)
                    continue;  // a repeat; see checkList
                fault(other->second.path, "line " + num(it->first) + " is both " + first.kind +
                                              " (" + first.path + ") and " + other->second.kind +
                                              " (" + other->second.path +
                                              "); a line may be only one of these");
            }
            // Jumps to the next line number, so a group of claims is handled once.
            it = end;
        }
    }

    [[maybe_unused]] int day_;
    const BranchTableFile& file_;
    const DayBranches& t_;
    Diagnostics& out_;
    std::set<std::int32_t> neverShown_;
};

}  // namespace

// Faults are added after whatever out already holds. A file without a table adds none here.
void checkBranchTable(int day, const BranchTableFile& file, Diagnostics& out) {
    if (!file.table) return;
    TableChecker(day, file, out).run();
}

}  // namespace story

#include "story/checks/story_map.h"

#include <algorithm>
#include <map>
#include <optional>
#include <set>

#include "engine/utf.h"
#include "story/model/choice_texts.h"
#include "story/model/cue_sheet.h"
#include "story/model/day_branches.h"
#include "story/checks/script_check.h"
#include "story/model/story.h"

namespace story {
namespace {

// How much of a passage's first line the map shows.
constexpr std::size_t kOpeningChars = 18;

// Counts UTF-16 units: a text of 18 stays whole, one of 19 becomes its first 18 and an ellipsis.
std::string shortened(std::u16string_view text) {
    if (text.size() <= kOpeningChars) return engine::utf16ToUtf8(text);
    return engine::utf16ToUtf8(text.substr(0, kOpeningChars)) + "…";
}

// Good for a single build(), which moves the map out. It keeps references to its inputs, which
// must outlive it.
class MapBuilder {
  public:
    MapBuilder(int day, const std::vector<std::u16string>& lines, const DayBranches& table,
               const ChoiceTexts& choices, const CueSheet* cues)
        : lines_(lines), table_(table), choices_(choices), cues_(cues) {
        map_.day = day;
        map_.lines = static_cast<std::int32_t>(lines.size());
        // Every line a route can enter other than by reading on: a passage
        // that reaches one of them ends there, and another begins.
        entries_.insert(0);
        for (const Marker& m : table.markers) {
            // Answer 1 reads on at the line after the marker, while answer 2 has its own target;
            // both start a passage.
            entries_.insert(m.line + 1);
            entries_.insert(m.answer2);
        }
        for (const MergeJump& j : table.mergeJumps) entries_.insert(j.target);
        // A bad end shows as one ending from its first line; a route that
        // reads into that line has reached it.
        for (std::int32_t e : table.runEnds) {
            std::int32_t first = e;
            // With identical lines at 200 and 201 and the run end at 201, the ending starts at
            // 200. The clear line is left out, so the line it repeats stays part of the passage
            // before it. inList guards the two lookups.
            if (e != table.clearLine && e > 0 && inList(e) && lines_[at(e - 1)] == lines_[at(e)]) {
                first = e - 1;
            }
            endingFirst_.emplace(first, e);
        }
    }

    // The order matters: the walk creates the nodes, the retry edges look them up, and the
    // uncovered lines come last.
    DayMap build() {
        reach(0, 0);
        // Retries are drawn only to choices the map already holds.
        for (std::size_t i = 0; i < map_.nodes.size(); ++i) {
            const MapNode& node = map_.nodes[i];
            if (node.kind != MapNode::Kind::BadEnd || node.retryAt < 0) continue;
            // A lookup in choiceAt_, not a call of choice(), which would create a node no route
            // leads to. A retry to a choice not on the map gets no edge.
            if (auto c = choiceAt_.find(node.retryAt); c != choiceAt_.end()) {
                map_.edges.push_back({i, c->second, MapEdge::Kind::Retry, 0, node.retryAt});
            }
        }
        std::set<std::int32_t> shown;
        for (const MapNode& node : map_.nodes) {
            for (std::int32_t i = node.first; i <= node.last; ++i) shown.insert(i);
        }
        for (const MergeJump& j : table_.mergeJumps) {
            // Merge lines belong to no node, so those the walk passed are added by hand; otherwise
            // they would be listed as never shown.
            if (mergeLinesMet_.count(j.line)) shown.insert(j.line);
        }
        for (std::int32_t i = 0; i < map_.lines; ++i) {
            if (!shown.count(i)) map_.neverShown.push_back(i);
        }
        return std::move(map_);
    }

  private:
    bool inList(std::int32_t i) const { return i >= 0 && i < map_.lines; }
    static std::size_t at(std::int32_t i) { return static_cast<std::size_t>(i); }

    // Tells three cases apart: nothing when there is no cue sheet, an empty string when the sheet
    // names no background for the line, and otherwise the name.
    std::optional<std::string> background(std::int32_t i) const {
        if (!cues_) return std::nullopt;
        const auto name = cues_->background(i);
        return name ? std::string(*name) : std::string();
    }

    // The node a route entering at `start` meets first. `hops` counts the
    // merge jumps followed without a line read, so that jumps onto jumps end.
    std::optional<std::size_t> reach(std::int32_t start, int hops) {
        // A chain without repeats can follow each merge jump once at most, so more hops than there
        // are jumps means a circle. With 3 jumps, a call with hops = 4 gives up and the caller
        // draws no edge.
        if (!inList(start) || hops > static_cast<int>(table_.mergeJumps.size())) {
            return std::nullopt;
        }
        if (auto p = passageAt_.find(start); p != passageAt_.end()) return p->second;
        if (const Marker* m = table_.markerOf(lines_[at(start)])) return choice(*m);
        // Comes before the merge and passage cases, so that entering at the first line of a bad
        // end gives the ending itself and not a one-line passage. The next test serves a route
        // that enters directly at the run-end line.
        if (auto e = endingFirst_.find(start); e != endingFirst_.end()) return ending(e->second);
        if (table_.isRunEnd(start)) return ending(start);
        if (auto target = table_.mergeTarget(start)) {
            mergeLinesMet_.insert(start);
            return reach(*target, hops + 1);
        }

        // Read on to the first line that is no longer this passage's.
        std::int32_t i = start + 1;
        // The start line is taken without these tests, so a passage has at least one line. It then
        // grows until a line that something else can enter, or one with a role of its own.
        while (inList(i) && !entries_.count(i) && !table_.mergeTarget(i) &&
               !table_.markerOf(lines_[at(i)]) && !endingFirst_.count(i) && !table_.isRunEnd(i)) {
            ++i;
        }
        const std::size_t id = map_.nodes.size();
        // Registered before the exits are followed, so a route that leads back here finds this id
        // instead of recursing without end.
        passageAt_.emplace(start, id);
        map_.nodes.push_back(passage(start, i - 1));
        if (!inList(i)) return id;  // runs off the list; the check reports that
        if (auto target = table_.mergeTarget(i)) {
            mergeLinesMet_.insert(i);
            // Starts at 1 because the merge line at i is already one jump. The edge carries i, the
            // line where the passage was left.
            if (auto to = reach(*target, 1)) {
                map_.edges.push_back({id, *to, MapEdge::Kind::Merge, 0, i});
            }
        } else if (auto to = reach(i, 0)) {
            map_.edges.push_back({id, *to, MapEdge::Kind::Next, 0, i});
        }
        return id;
    }

    MapNode passage(std::int32_t first, std::int32_t last) const {
        MapNode node;
        node.kind = MapNode::Kind::Passage;
        node.first = first;
        node.last = last;
        node.opening = shortened(lines_[at(first)]);
        for (std::int32_t i = first; i <= last; ++i) {
            if (table_.isCheckpoint(i)) node.checkpoints.push_back(i);
            if (table_.isAutoAdvance(i)) node.autoAdvance.push_back(i);
            if (auto bg = background(i)) {
                // Records changes, not lines: backgrounds A, A, B, A over four lines give three
                // entries. A stretch without a background counts as a change too, with an empty
                // name.
                if (node.backgrounds.empty() || node.backgrounds.back().object != *bg) {
                    node.backgrounds.push_back({i, *bg});
                }
            }
        }
        return node;
    }

    std::size_t choice(const Marker& m) {
        if (auto c = choiceAt_.find(m.line); c != choiceAt_.end()) return c->second;
        MapNode node;
        node.kind = MapNode::Kind::Choice;
        node.first = node.last = m.line;
        node.marker = engine::utf16ToUtf8(m.text);
        node.wrong = m.wrong;
        node.targets[0] = m.line + 1;
        node.targets[1] = m.answer2;
        // Without a row for this marker the question and answers are not filled in, but the choice
        // is still drawn.
        if (const ChoiceRow* row = choices_.find(m.text)) {
            node.question = engine::utf16ToUtf8(row->question);
            node.answers[0] = engine::utf16ToUtf8(row->answer1);
            node.answers[1] = engine::utf16ToUtf8(row->answer2);
        }
        const std::size_t id = map_.nodes.size();
        // As with passages, the id goes in before the answers are followed, so that an answer
        // leading back to this marker ends here.
        choiceAt_.emplace(m.line, id);
        map_.nodes.push_back(std::move(node));
        for (int answer = 1; answer <= 2; ++answer) {
            // Read anew through the index each time, because reach() may add nodes and move the
            // vector's storage; a reference held across the call would dangle.
            const std::int32_t target = map_.nodes[id].targets[answer - 1];
            if (auto to = reach(target, 0)) {
                map_.edges.push_back({id, *to, MapEdge::Kind::Answer, answer, target});
            }
        }
        return id;
    }

    // Keyed by the run-end line, so routes arriving at the first or the second line of a bad end
    // share one node.
    std::size_t ending(std::int32_t runEnd) {
        if (auto e = endingAt_.find(runEnd); e != endingAt_.end()) return e->second;
        MapNode node;
        node.last = runEnd;
        node.first = runEnd;
        if (runEnd == table_.clearLine) {
            node.kind = MapNode::Kind::Clear;
        } else {
            node.kind = MapNode::Kind::BadEnd;
            // endingFirst_ is keyed by first line, so finding the first line for a run end means
            // searching it by value. If there is no match, the node covers the run-end line alone.
            for (const auto& [first, e] : endingFirst_) {
                if (e == runEnd) node.first = first;
            }
            const std::string text = engine::utf16ToUtf8(lines_[at(runEnd)]);
            if (auto title = badEndTitle(text)) node.title = std::string(*title);
            if (auto rewind = table_.retryRewind(runEnd)) node.retryAt = *rewind;
        }
        const std::size_t id = map_.nodes.size();
        endingAt_.emplace(runEnd, id);
        map_.nodes.push_back(std::move(node));
        return id;
    }

    const std::vector<std::u16string>& lines_;
    const DayBranches& table_;
    const ChoiceTexts& choices_;
    const CueSheet* cues_;
    DayMap map_;
    std::set<std::int32_t> entries_;
    std::map<std::int32_t, std::int32_t> endingFirst_;  // first line of an ending -> run end
    std::map<std::int32_t, std::size_t> passageAt_;     // by first line
    std::map<std::int32_t, std::size_t> choiceAt_;      // by marker line
    std::map<std::int32_t, std::size_t> endingAt_;      // by run-end line
    std::set<std::int32_t> mergeLinesMet_;
};

}  // namespace

std::size_t DayMap::count(MapNode::Kind kind) const {
    return static_cast<std::size_t>(std::count_if(
        nodes.begin(), nodes.end(), [kind](const MapNode& n) { return n.kind == kind; }));
}

DayMap buildDayMap(int day, const std::vector<std::u16string>& lines, const DayBranches& table,
                   const ChoiceTexts& choices, const CueSheet* cues) {
    return MapBuilder(day, lines, table, choices, cues).build();
}

DayMap buildDayMap(const Story& story, int day) {
    // Stands in for a day that has no branch table, so that the day can still be drawn from its
    // text.
    static const DayBranches kNoTable{};
    const DayBranches* table = story.branches().day(day);
    return buildDayMap(day, story.day(day), table ? *table : kNoTable, story.choices(),
                       story.cues(day));
}

}  // namespace story

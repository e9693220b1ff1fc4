/*
 * Reads one day's branch table from JSON text and hands it over only if its form has no fault. The
 * keys of the whole file are checked first; then the members that are present are read into a
 * local DayBranches, and a bad value is reported without stopping the rest, so one pass gathers
 * faults from the whole file. The reader shares with its caller the diagnostics and the map from
 * JSON path to file line, which lineOf searches later. The last look at ok() decides whether the
 * table is stored.
 */
#include "story/readers/branch_table_file.h"

#include <algorithm>
#include <array>

#include "engine/utf.h"
#include "story/readers/json_tree.h"

namespace story {

int BranchTableFile::lineOf(const std::string& jsonPath) const {
    std::string p = jsonPath;
    while (!p.empty()) {
        if (auto it = lines.find(p); it != lines.end()) return it->second;
        const std::size_t cut = p.find_last_of(".[");
        if (cut == std::string::npos) break;
        p.resize(cut);
    }
    return 1;
}

namespace {

class Reader : public JsonFields {
  public:
    // The base keeps a pointer to file.lines, so the file object must outlive the reader and stay
    // where it is.
    Reader(BranchTableFile& file, Diagnostics& out) : JsonFields(file.path, out, &file.lines) {}

    std::optional<std::u16string> text(const JsonNode& node, const std::string& path) {
        note(path, node);
        if (node.kind != JsonNode::Kind::String) {
            fault(node.line, path + " must be a string");
            return std::nullopt;
        }
        return engine::utf8ToUtf16Lossy(node.text);
    }

    // A bad element is reported and left out, so the result can be shorter than the JSON list; its
    // fault keeps such a table from being stored.
    std::vector<std::int32_t> numbers(const JsonNode& node, const std::string& path) {
        std::vector<std::int32_t> list;
        if (!this->list(node, path)) return list;
        for (std::size_t i = 0; i < node.items.size(); ++i) {
            if (auto n = number(node.items[i], indexPath(path, i))) list.push_back(*n);
        }
        return list;
    }

    // A list of fixed-size number lists, e.g. [[100, 115], ...].
    template <std::size_t N>
    std::vector<std::array<std::int32_t, N>> tuples(const JsonNode& node, const std::string& path,
                                                    const char* shape) {
        std::vector<std::array<std::int32_t, N>> list;
        if (!this->list(node, path)) return list;
        for (std::size_t i = 0; i < node.items.size(); ++i) {
            const JsonNode& item = node.items[i];
            const std::string itemPath = indexPath(path, i);
            note(itemPath, item);
            if (!item.isArray() || item.items.size() != N) {
                fault(item.line, itemPath + " must be " + shape);
                continue;
            }
            std::array<std::int32_t, N> values{};
            bool whole = true;
            // All N elements are read even after a bad one, so each gets its own fault. Only a
            // whole tuple is kept, so the zeros that values starts with never stand in for a bad
            // number.
            for (std::size_t k = 0; k < N; ++k) {
                auto n = number(item.items[k], indexPath(itemPath, k));
                if (n) values[k] = *n;
                whole = whole && n.has_value();
            }
            if (whole) list.push_back(values);
        }
        return list;
    }

    // [from, by] pairs, `by` a whole number of either sign, not 0.
    std::vector<std::array<std::int32_t, 2>> signedPairs(const JsonNode& node,
                                                        const std::string& path,
                                                        const char* shape) {
        std::vector<std::array<std::int32_t, 2>> out;
        if (!this->list(node, path)) return out;
        for (std::size_t i = 0; i < node.items.size(); ++i) {
            const JsonNode& item = node.items[i];
            const std::string itemPath = indexPath(path, i);
            note(itemPath, item);
            // The second element is checked by hand because number() refuses negatives. It gets no
            // position of its own, so lineOf for "renumbered[0][1]" falls back to the line of
            // "renumbered[0]".
            if (!item.isArray() || item.items.size() != 2 ||
                item.items[1].kind != JsonNode::Kind::Integer) {
                fault(item.line, itemPath + " must be " + shape);
                continue;
            }
            const auto from = number(item.items[0], indexPath(itemPath, 0));
            const std::int64_t by = item.items[1].integer;
            // The range is tested while the value is still 64 bits wide, before the cast below.
            // [120, 3] and [120, -3] pass, [120, 0] does not.
            if (by == 0 || by < -kMaxTableNumber || by > kMaxTableNumber) {
                fault(item.line, itemPath + ": by must be a whole number other than 0, at most " +
                                     std::to_string(kMaxTableNumber) + " either way");
                continue;
            }
            if (from) out.push_back({*from, static_cast<std::int32_t>(by)});
        }
        return out;
    }
};

// A marker enters the table only when its six keys are present and well formed. An unknown key is
// reported but does not drop the marker, since complete speaks of missing keys alone.
void readMarkers(Reader& r, const JsonNode& node, DayBranches& t) {
    if (!r.list(node, "markers")) return;
    for (std::size_t i = 0; i < node.items.size(); ++i) {
        const JsonNode& item = node.items[i];
        const std::string path = indexPath("markers", i);
        if (!r.object(item, path, {"line", "text", "answer1", "answer2", "wrong", "badEnd"})
                 .complete) {
            continue;
        }
        Marker m;
        // complete guarantees that these members exist, so their pointers are used without a test.
        // All are read before any is judged, so that each bad value is reported.
        auto line = r.number(*item.member("line"), joinPath(path, "line"));
        auto text = r.text(*item.member("text"), joinPath(path, "text"));
        auto answer1 = r.number(*item.member("answer1"), joinPath(path, "answer1"));
        auto answer2 = r.number(*item.member("answer2"), joinPath(path, "answer2"));
        auto wrong = r.number(*item.member("wrong"), joinPath(path, "wrong"));
        const JsonNode& badEnd = *item.member("badEnd");
        const std::string badEndPath = joinPath(path, "badEnd");
        r.note(badEndPath, badEnd);
        std::optional<std::int32_t> first, second;
        if (!badEnd.isArray() || badEnd.items.size() != 2) {
            r.fault(badEnd.line,
                    badEndPath + " must be the two lines of the bad end, [first, second]");
        } else {
            first = r.number(badEnd.items[0], indexPath(badEndPath, 0));
            second = r.number(badEnd.items[1], indexPath(badEndPath, 1));
        }
        if (!line || !text || !answer1 || !answer2 || !wrong || !first || !second) continue;
        m.line = *line;
        m.text = *text;
        m.answer1 = *answer1;
        m.answer2 = *answer2;
        m.wrong = *wrong;
        m.badEndFirst = *first;
        m.badEndSecond = *second;
        t.markers.push_back(std::move(m));
    }
}

void readBuildOrder(Reader& r, const JsonNode& node, DayBranches& t) {
    if (!r.list(node, "buildOrder")) return;
    std::vector<BuildStep> steps;
    for (std::size_t i = 0; i < node.items.size(); ++i) {
        const std::string p = indexPath("buildOrder", i);
        const auto name = r.text(node.items[i], p);
        if (!name) continue;
        const auto step = buildStepNamed(engine::utf16ToUtf8(*name));
        if (!step) {
            r.fault(node.items[i].line, p + " is \"" + engine::utf16ToUtf8(*name) +
                                            "\", no step of a page build");
            continue;
        }
        if (std::find(steps.begin(), steps.end(), *step) != steps.end()) {
            r.fault(node.items[i].line, p + " names \"" + buildStepName(*step) + "\" again");
            continue;
        }
        steps.push_back(*step);
    }
    // steps holds no repeats, so a full count means that every step is named. The missing names
    // are listed only while nothing else is at fault, since a misspelled step would otherwise be
    // reported again as missing. After an earlier fault the short list is still assigned below,
    // but that table is never stored.
    if (steps.size() != static_cast<std::size_t>(kBuildStepCount) && r.ok()) {
        std::string all;
        for (BuildStep s : DayBranches::defaultBuildOrder(1)) {
            bool named = std::find(steps.begin(), steps.end(), s) != steps.end();
            if (!named) all += std::string(all.empty() ? "" : ", ") + buildStepName(s);
        }
        r.fault(node.line, "buildOrder must name every step once; missing: " + all);
        return;
    }
    t.buildOrder = std::move(steps);
}

// max, label and each segment are stored as soon as they are good on their own; a partly filled
// slider goes no further, because its fault holds the whole table back. The segment [7, 32, 7]
// becomes first 7, last 32, shown value 7.
void readSlider(Reader& r, const JsonNode& node, DayBranches& t) {
    if (!r.object(node, "slider", {"max", "label", "segments"}).complete) return;
    if (auto max = r.number(*node.member("max"), "slider.max")) t.sliderMax = *max;
    if (auto label = r.text(*node.member("label"), "slider.label")) t.sliderLabel = *label;
    for (const auto& s :
         r.tuples<3>(*node.member("segments"), "slider.segments", "[first, last, shown value]")) {
        t.sliderSegments.push_back({s[0], s[1], s[2]});
    }
}

}  // namespace

// After a fault the result still carries the path and the lines noted so far, but table is empty,
// so callers must test it before use.
BranchTableFile readBranchTable(int day, const std::string& path, std::string_view bytes,
                                Diagnostics& out) {
    BranchTableFile file;
    file.path = path;
    Reader r(file, out);
    // The tree belongs to r, so root and the nodes below it are valid only while r lives. A key in
    // the first list is required, one in the second may be absent, and one in neither is a fault;
    // a new key must be added here as well as read below.
    const JsonNode* root =
        r.dayFile(bytes, day,
                  {"day", "lines", "clearLine", "markers", "runEnds", "retryRewinds", "autoAdvance",
                   "checkpoints", "mergeJumps", "slider", "neverShown"},
                  {"clearTitle", "buildOrder", "reviewPrompt", "renumbered"});
    if (!root) return file;

    DayBranches t;
    t.day = day;
    auto member = [&](const char* key) { return root->member(key); };
    if (const JsonNode* n = member("lines")) {
        if (auto v = r.number(*n, "lines")) t.lines = *v;
    }
    if (const JsonNode* n = member("clearLine")) {
        if (auto v = r.number(*n, "clearLine")) t.clearLine = *v;
    }
    if (const JsonNode* n = member("markers")) readMarkers(r, *n, t);
    if (const JsonNode* n = member("runEnds")) t.runEnds = r.numbers(*n, "runEnds");
    if (const JsonNode* n = member("retryRewinds")) {
        for (const auto& p : r.tuples<2>(*n, "retryRewinds", "[run-end line, marker line]")) {
            t.retryRewinds.push_back({p[0], p[1]});
        }
    }
    if (const JsonNode* n = member("autoAdvance")) t.autoAdvance = r.numbers(*n, "autoAdvance");
    if (const JsonNode* n = member("checkpoints")) t.checkpoints = r.numbers(*n, "checkpoints");
    if (const JsonNode* n = member("mergeJumps")) {
        for (const auto& p : r.tuples<2>(*n, "mergeJumps", "[merge line, target]")) {
            t.mergeJumps.push_back({p[0], p[1]});
        }
    }
    if (const JsonNode* n = member("slider")) readSlider(r, *n, t);
    if (const JsonNode* n = member("neverShown")) t.neverShown = r.numbers(*n, "neverShown");
    if (const JsonNode* n = member("clearTitle")) {
        if (auto v = r.text(*n, "clearTitle")) {
            // An absent title is accepted but an empty one is a fault: a day without a title
            // leaves the key out.
            if (v->empty() || v->find_first_of(u"\n\r\t") != std::u16string::npos)
                r.fault(n->line, "clearTitle must be one line of text, not empty");
            else
                t.clearTitle = *v;
        }
    }
    if (const JsonNode* n = member("buildOrder")) readBuildOrder(r, *n, t);
    if (const JsonNode* n = member("reviewPrompt")) {
        r.note("reviewPrompt", *n);
        if (n->kind != JsonNode::Kind::Boolean)
            r.fault(n->line, "reviewPrompt must be true or false");
        else
            t.reviewPrompt = n->boolean;
    }
    if (const JsonNode* n = member("renumbered")) {
        const auto list = r.signedPairs(*n, "renumbered", "[from, by]");
        for (const auto& p : list) t.renumbered.push_back({p[0], p[1]});
    }

    // One fault from the reader, even an unknown or doubled key, leaves table unset.
    if (r.ok()) file.table = std::move(t);
    return file;
}

}  // namespace story

/*
 * Turns a day's JSON branch table into a DayBranches and reports faults with their lines.
 * parseJsonFile builds a node tree; a Reader then walks it, checking kinds, keys, sizes and number
 * ranges, and records the line of each path it visits. Faults do not stop the walk, so one pass
 * gathers many, but a single one keeps the table from being handed out. Whether the numbers agree
 * with each other is not tested here; the recorded lines let a later check point at them in the
 * file.
 */
#include "story/branch_table_file.h"

#include <array>
#include <initializer_list>

#include "engine/utf.h"
#include "story/json_tree.h"
#include "story/message_text.h"

namespace story {

// Cuts the path back at its last '.' or '[' until a recorded one is found: with only "markers"
// recorded, "markers[3].line" becomes "markers[3]", then "markers". A missing value is thus
// reported at the nearest recorded part that encloses it.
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

std::string join(const std::string& parent, const std::string& key) {
    return parent.empty() ? key : parent + "." + key;
}

std::string at(const std::string& parent, std::size_t index) {
    return parent + "[" + std::to_string(index) + "]";
}

// Faults go to out_ and clear ok_, which is never set again, so ok() speaks for the whole walk. A
// reading method that returns an empty optional, null or false has already reported why. The file
// and the list must outlive the Reader.
class Reader {
  public:
    Reader(BranchTableFile& file, Diagnostics& out) : file_(file), out_(out) {}

    bool ok() const { return ok_; }

    void fault(int line, std::string message) {
        ok_ = false;
        out_.push_back({file_.path, line, std::move(message)});
    }

    void note(const std::string& path, const JsonNode& node) {
        file_.lines.emplace(path, node.line);
    }

    // An object with exactly the given keys, each once.
    bool object(const JsonNode& node, const std::string& path,
                std::initializer_list<const char*> allowed) {
        note(path, node);
        if (!node.isObject()) {
            fault(node.line,
                  (path.empty() ? std::string("the file") : path) + " must be an object { ... }");
            return false;
        }
        // keys[i] names the value in items[i], so a fault on a key takes its line from the value.
        for (std::size_t i = 0; i < node.keys.size(); ++i) {
            const std::string& key = node.keys[i];
            bool known = false;
            for (const char* a : allowed) known = known || key == a;
            if (!known) {
                fault(node.items[i].line,
                      "unknown key " + quoteText(key) + (path.empty() ? "" : " in " + path));
            }
            // Looks back at earlier keys only and stops at the first match: a key given three
            // times yields two faults. An unknown key is reported just as unknown.
            for (std::size_t j = 0; j < i; ++j) {
                if (node.keys[j] == key && known) {
                    fault(node.items[i].line, "key " + quoteText(key) + " appears twice" +
                                                  (path.empty() ? "" : " in " + path));
                    break;
                }
            }
        }
        // Only missing keys count here. A true result means member() finds each allowed key, which
        // callers rely on when they dereference it; unknown and repeated keys are faults but still
        // give true.
        bool complete = true;
        for (const char* a : allowed) {
            if (!node.member(a)) {
                fault(node.line, "missing key \"" + std::string(a) + "\"" +
                                     (path.empty() ? "" : " in " + path));
                complete = false;
            }
        }
        return complete;
    }

    std::optional<std::int32_t> number(const JsonNode& node, const std::string& path) {
        note(path, node);
        if (node.kind != JsonNode::Kind::Integer) {
            fault(node.line, path + " must be a whole number");
            return std::nullopt;
        }
        // Zero is allowed. The range is tested before the cast to 32 bits.
        if (node.integer < 0 || node.integer > kMaxTableNumber) {
            fault(node.line, path + " is " + std::to_string(node.integer) +
                                 "; it must lie between 0 and " + std::to_string(kMaxTableNumber));
            return std::nullopt;
        }
        return static_cast<std::int32_t>(node.integer);
    }

    std::optional<std::u16string> text(const JsonNode& node, const std::string& path) {
        note(path, node);
        if (node.kind != JsonNode::Kind::String) {
            fault(node.line, path + " must be a string");
            return std::nullopt;
        }
        return engine::utf8ToUtf16Lossy(node.text);
    }

    const JsonNode* array(const JsonNode& node, const std::string& path) {
        note(path, node);
        if (!node.isArray()) {
            fault(node.line, path + " must be a list [ ... ]");
            return nullptr;
        }
        // An oversized list is refused whole, before any of its entries is read.
        if (node.items.size() > kMaxTableEntries) {
            fault(node.line, path + " holds " + std::to_string(node.items.size()) +
                                 " entries; no day needs more than " +
                                 std::to_string(kMaxTableEntries));
            return nullptr;
        }
        return &node;
    }

    // Bad entries are reported and left out, so [4, "x", 9] gives 4 and 9. The shortened list is
    // never handed out, because the fault also keeps the table back.
    std::vector<std::int32_t> numbers(const JsonNode& node, const std::string& path) {
        std::vector<std::int32_t> list;
        if (!array(node, path)) return list;
        for (std::size_t i = 0; i < node.items.size(); ++i) {
            if (auto n = number(node.items[i], at(path, i))) list.push_back(*n);
        }
        return list;
    }

    // A list of fixed-size number lists, e.g. [[100, 115], ...].
    template <std::size_t N>
    std::vector<std::array<std::int32_t, N>> tuples(const JsonNode& node, const std::string& path,
                                                    const char* shape) {
        std::vector<std::array<std::int32_t, N>> list;
        if (!array(node, path)) return list;
        for (std::size_t i = 0; i < node.items.size(); ++i) {
            const JsonNode& item = node.items[i];
            const std::string itemPath = at(path, i);
            note(itemPath, item);
            if (!item.isArray() || item.items.size() != N) {
                fault(item.line, itemPath + " must be " + shape);
                continue;
            }
            std::array<std::int32_t, N> values{};
            bool whole = true;
            // Goes on after a bad number so that each one in the item is reported; the item is
            // added only if all N were good.
            for (std::size_t k = 0; k < N; ++k) {
                auto n = number(item.items[k], at(itemPath, k));
                if (n) values[k] = *n;
                whole = whole && n.has_value();
            }
            if (whole) list.push_back(values);
        }
        return list;
    }

  private:
    BranchTableFile& file_;
    Diagnostics& out_;
    bool ok_ = true;
};

void readMarkers(Reader& r, const JsonNode& node, DayBranches& t) {
    if (!r.array(node, "markers")) return;
    for (std::size_t i = 0; i < node.items.size(); ++i) {
        const JsonNode& item = node.items[i];
        const std::string path = at("markers", i);
        if (!r.object(item, path, {"line", "text", "answer1", "answer2", "wrong", "badEnd"})) {
            // Without all six keys the member() calls below would dereference null.
            continue;
        }
        Marker m;
        auto line = r.number(*item.member("line"), join(path, "line"));
        auto text = r.text(*item.member("text"), join(path, "text"));
        auto answer1 = r.number(*item.member("answer1"), join(path, "answer1"));
        auto answer2 = r.number(*item.member("answer2"), join(path, "answer2"));
        auto wrong = r.number(*item.member("wrong"), join(path, "wrong"));
        const JsonNode& badEnd = *item.member("badEnd");
        const std::string badEndPath = join(path, "badEnd");
        r.note(badEndPath, badEnd);
        std::optional<std::int32_t> first, second;
        // array() would accept a list of any length up to the limit; here it must be exactly two.
        // In the failing case first and second stay empty and the marker is dropped below.
        if (!badEnd.isArray() || badEnd.items.size() != 2) {
            r.fault(badEnd.line,
                    badEndPath + " must be the two lines of the bad end, [first, second]");
        } else {
            first = r.number(badEnd.items[0], at(badEndPath, 0));
            second = r.number(badEnd.items[1], at(badEndPath, 1));
        }
        // Tested only after every field was read, so one marker can report several faults at once.
        // A dropped marker moves the later ones up in the table, but their paths were built from
        // the index in the file.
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

// A segment [3, 7, 5] becomes first 3, last 7, value 5. If a key is missing nothing is read, and
// the slider fields keep their defaults.
void readSlider(Reader& r, const JsonNode& node, DayBranches& t) {
    if (!r.object(node, "slider", {"max", "label", "segments"})) return;
    if (auto max = r.number(*node.member("max"), "slider.max")) t.sliderMax = *max;
    if (auto label = r.text(*node.member("label"), "slider.label")) t.sliderLabel = *label;
    for (const auto& s :
         r.tuples<3>(*node.member("segments"), "slider.segments", "[first, last, shown value]")) {
        t.sliderSegments.push_back({s[0], s[1], s[2]});
    }
}

}  // namespace

// The result carries the path in every case, the line map as far as the walk got, and the table
// only when the Reader met no fault.
BranchTableFile readBranchTable(int day, const std::string& path, std::string_view bytes,
                                Diagnostics& out) {
    BranchTableFile file;
    file.path = path;
    const JsonParse parse = parseJsonFile(path, bytes, out);
    if (!parse.root) return file;
    const JsonNode& root = *parse.root;
    Reader r(file, out);
    if (!r.object(root, "",
                  {"day", "lines", "clearLine", "markers", "runEnds", "retryRewinds", "autoAdvance",
                   "checkpoints", "mergeJumps", "slider", "neverShown"})) {
        // Read what is there anyway, so that one pass shows every fault.
        if (!root.isObject()) return file;
    }

    DayBranches t;
    // Taken from the caller; the file's own "day" is only compared with it.
    t.day = day;
    // Null for a missing key, which was reported above without ending the read, so each use below
    // tests it.
    auto member = [&](const char* key) { return root.member(key); };
    if (const JsonNode* n = member("day")) {
        if (auto v = r.number(*n, "day"); v && *v != day) {
            r.fault(n->line, "day is " + std::to_string(*v) + ", but this is the file of day " +
                                 std::to_string(day));
        }
    }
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

    // Nothing partial goes out: checkBranchTable skips a file without a table, so it never
    // compares values that were left out.
    if (r.ok()) file.table = std::move(t);
    return file;
}

}  // namespace story

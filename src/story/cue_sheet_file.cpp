/*
 * Turns the JSON bytes of one day's cue sheet into a CueSheetFile and reports faults with their
 * path and line in the caller's Diagnostics list. readCueSheet parses the bytes, then passes the
 * root's members to a CueReader or to the three group readers. Inside CueReader the work goes from
 * the outside in: entries or lines walk a list, item and span read one element, number checks one
 * value. A faulty element is reported and left out while its neighbours are still read, so one run
 * can show many faults.
 */
#include "story/cue_sheet_file.h"

#include <initializer_list>
#include <optional>

#include "story/branch_table_file.h"
#include "story/json_tree.h"
#include "story/message_text.h"

namespace story {
namespace {

// The empty parent stands for the root, whose keys get no leading dot; join("music", "start")
// gives "music.start".
std::string join(const std::string& parent, const std::string& key) {
    return parent.empty() ? key : parent + "." + key;
}

// Indices count from zero, so the third entry of music.start is named "music.start[2]".
std::string at(const std::string& parent, std::size_t index) {
    return parent + "[" + std::to_string(index) + "]";
}

constexpr const char* kItemForms = "a line, [first, last] or {\"line\": ..., \"note\": \"...\"}";

// Keeps references to the path and the fault list, so both must outlive the reader.
class CueReader {
  public:
    CueReader(const std::string& path, Diagnostics& out) : path_(path), out_(out) {}

    void fault(int line, std::string message) { out_.push_back({path_, line, std::move(message)}); }

    // An object with exactly the given keys, each once. Whatever keys it has
    // are read all the same.
    bool object(const JsonNode& node, const std::string& path,
                std::initializer_list<const char*> allowed) {
        if (!node.isObject()) {
            fault(node.line,
                  (path.empty() ? std::string("the file") : path) + " must be an object { ... }");
            return false;
        }
        const std::string where = path.empty() ? "" : " in " + path;
        // keys and items run in parallel: keys[i] names the value items[i], which is why a key's
        // fault takes its line from there.
        for (std::size_t i = 0; i < node.keys.size(); ++i) {
            const std::string& key = node.keys[i];
            bool known = false;
            for (const char* a : allowed) known = known || key == a;
            if (!known) {
                fault(node.items[i].line, "unknown key " + quoteText(key) + where);
                continue;
            }
            // Looks back at earlier keys only and stops at the first match, so a key written three
            // times gives two messages, one at each repetition.
            for (std::size_t j = 0; j < i; ++j) {
                if (node.keys[j] == key) {
                    fault(node.items[i].line, "key " + quoteText(key) + " appears twice" + where);
                    break;
                }
            }
        }
        // A missing key has no line of its own, so the fault points at the object that lacks it.
        for (const char* a : allowed) {
            if (!node.member(a)) fault(node.line, "missing key \"" + std::string(a) + "\"" + where);
        }
        // True says only that the node is an object. Unknown, repeated or missing keys are
        // reported but do not change the result, so callers still test each member for null.
        return true;
    }

    std::optional<std::int32_t> number(const JsonNode& node, const std::string& path) {
        if (node.kind != JsonNode::Kind::Integer) {
            fault(node.line, path + " must be a whole number");
            return std::nullopt;
        }
        // The range is tested before the cast below, so a number that is too large is reported
        // instead of narrowed. Both 0 and kMaxTableNumber pass.
        if (node.integer < 0 || node.integer > kMaxTableNumber) {
            fault(node.line, path + " is " + std::to_string(node.integer) +
                                 "; it must lie between 0 and " + std::to_string(kMaxTableNumber));
            return std::nullopt;
        }
        return static_cast<std::int32_t>(node.integer);
    }

    bool list(const JsonNode& node, const std::string& path) {
        if (!node.isArray()) {
            fault(node.line, path + " must be a list [ ... ]");
            return false;
        }
        // A list that is too long is refused as a whole; exactly kMaxTableEntries entries still
        // pass.
        if (node.items.size() > kMaxTableEntries) {
            fault(node.line, path + " holds " + std::to_string(node.items.size()) +
                                 " entries; no day needs more than " +
                                 std::to_string(kMaxTableEntries));
            return false;
        }
        return true;
    }

    // A line or a [first, last] range; anything else is reported as not one
    // of `forms`.
    std::optional<LineSpan> span(const JsonNode& node, const std::string& path, const char* forms) {
        LineSpan span;
        span.fileLine = node.line;
        if (node.kind == JsonNode::Kind::Integer) {
            const auto n = number(node, path);
            if (!n) return std::nullopt;
            // A single line is a range of length one: 12 becomes first 12 and last 12, while [12,
            // 15] becomes first 12 and last 15.
            span.first = span.last = *n;
            return span;
        }
        if (!node.isArray() || node.items.size() != 2) {
            fault(node.line, path + " must be " + forms);
            return std::nullopt;
        }
        // Both ends are read before either result is tested, so two bad ends give two messages in
        // one run. Only form and range are checked here; the two ends are not compared with each
        // other.
        const auto first = number(node.items[0], at(path, 0));
        const auto last = number(node.items[1], at(path, 1));
        if (!first || !last) return std::nullopt;
        span.first = *first;
        span.last = *last;
        return span;
    }

    // The plain forms go straight to span and carry no note. The object form must give a note that
    // is not empty, or the whole item is dropped.
    std::optional<LineSpan> item(const JsonNode& node, const std::string& path) {
        if (!node.isObject()) return span(node, path, kItemForms);
        // The result is not needed because the node is known to be an object; the call is made for
        // its key faults.
        object(node, path, {"line", "note"});
        const JsonNode* line = node.member("line");
        const JsonNode* note = node.member("note");
        // No message here, since object has already reported the missing key.
        if (!line || !note) return std::nullopt;
        // Read before the note is judged, so a bad line and a bad note are both reported. The
        // forms text is narrower than kItemForms because an object cannot be nested here.
        auto s = span(*line, join(path, "line"), "a line or [first, last]");
        if (note->kind != JsonNode::Kind::String || note->text.empty()) {
            fault(note->line, join(path, "note") + " must be a text saying why");
            return std::nullopt;
        }
        if (s) s->note = note->text;
        return s;
    }

    // Faulty items are dropped, so the result can be shorter than the JSON list. Paths in messages
    // still use the position in the JSON.
    LineSpans lines(const JsonNode& node, const std::string& path) {
        LineSpans spans;
        if (!list(node, path)) return spans;
        for (std::size_t i = 0; i < node.items.size(); ++i) {
            if (auto s = item(node.items[i], at(path, i))) spans.push_back(std::move(*s));
        }
        return spans;
    }

    // An entry without a usable name is skipped together with its lines, which are then not
    // examined. An entry whose lines are faulty is kept with the spans that could be read,
    // possibly none.
    std::vector<CueEntry> entries(const JsonNode& node, const std::string& path) {
        std::vector<CueEntry> list;
        // this-> is required: the local vector list hides the method of the same name.
        if (!this->list(node, path)) return list;
        for (std::size_t i = 0; i < node.items.size(); ++i) {
            const JsonNode& item = node.items[i];
            const std::string p = at(path, i);
            if (!object(item, p, {"object", "lines"})) continue;
            const JsonNode* name = item.member("object");
            const JsonNode* spans = item.member("lines");
            if (!name || !spans) continue;
            if (name->kind != JsonNode::Kind::String || name->text.empty()) {
                fault(name->line, join(p, "object") + " must be the name of an object");
                continue;
            }
            CueEntry entry;
            entry.object = name->text;
            entry.fileLine = name->line;
            entry.lines = lines(*spans, join(p, "lines"));
            list.push_back(std::move(entry));
        }
        return list;
    }

  private:
    const std::string& path_;
    Diagnostics& out_;
};

// The dots belong to the key names; the sheet has one key "KFadeS.FadeIn", not an object KFadeS
// inside flags.
void readFlags(CueReader& r, const JsonNode& node, DayCues& cues) {
    if (!r.object(node, "flags",
                  {"KFadeS.FadeIn", "KFadeS.FadeStart", "KFadeK.FadeIn", "KFadeK.FadeStart"})) {
        return;
    }
    // Pairs each key with the field it fills. The keys must match the allowed list above, or a key
    // would be accepted without being read.
    const std::pair<const char*, LineSpans*> lists[] = {{"KFadeS.FadeIn", &cues.sFadeIn},
                                                        {"KFadeS.FadeStart", &cues.sFadeStart},
                                                        {"KFadeK.FadeIn", &cues.kFadeIn},
                                                        {"KFadeK.FadeStart", &cues.kFadeStart}};
    for (const auto& [key, target] : lists) {
        if (const JsonNode* n = node.member(key)) *target = r.lines(*n, join("flags", key));
    }
}

void readBlood(CueReader& r, const JsonNode& node, DayCues& cues) {
    if (!r.object(node, "blood", {"ranges", "shake", "sound"})) return;
    if (const JsonNode* n = node.member("ranges")) cues.bloodRanges = r.lines(*n, "blood.ranges");
    if (const JsonNode* n = node.member("shake")) cues.shakeLines = r.lines(*n, "blood.shake");
    if (const JsonNode* n = node.member("sound")) cues.bloodSoundLines = r.lines(*n, "blood.sound");
}

// Only start names objects, so it is read as entries; fade and end are bare lists of lines.
void readMusic(CueReader& r, const JsonNode& node, DayCues& cues) {
    if (!r.object(node, "music", {"start", "fade", "end"})) return;
    if (const JsonNode* n = node.member("start")) cues.musicStarts = r.entries(*n, "music.start");
    if (const JsonNode* n = node.member("fade")) cues.musicFades = r.lines(*n, "music.fade");
    if (const JsonNode* n = node.member("end")) cues.musicEnds = r.lines(*n, "music.end");
}

}  // namespace

CueSheetFile readCueSheet(int day, const std::string& path, std::string_view bytes,
                          Diagnostics& out) {
    CueSheetFile file;
    file.path = path;
    const JsonParse parse = parseJsonFile(path, bytes, out);
    // Without a root there is nothing to read, and the file goes back with its path alone and read
    // not set.
    if (!parse.root) return file;
    const JsonNode& root = *parse.root;
    CueReader r(file.path, out);
    if (!r.object(root, "",
                  {"day", "background", "overlay", "s", "k", "flags", "blood", "se", "music"})) {
        return file;
    }
    // Set as soon as the root is an object, so it does not mean free of faults; those are found in
    // out.
    file.read = true;
    DayCues& cues = file.cues;
    if (const JsonNode* n = root.member("day")) {
        // A wrong day number is only reported; the cues below are read regardless, so their faults
        // show up in the same run.
        if (auto v = r.number(*n, "day"); v && *v != day) {
            r.fault(n->line, "day is " + std::to_string(*v) + ", but this is the file of day " +
                                 std::to_string(day));
        }
    }
    if (const JsonNode* n = root.member("background"))
        cues.background = r.entries(*n, "background");
    if (const JsonNode* n = root.member("overlay")) cues.overlay = r.entries(*n, "overlay");
    if (const JsonNode* n = root.member("s")) cues.sPictures = r.entries(*n, "s");
    if (const JsonNode* n = root.member("k")) cues.kPictures = r.entries(*n, "k");
    if (const JsonNode* n = root.member("flags")) readFlags(r, *n, cues);
    if (const JsonNode* n = root.member("blood")) readBlood(r, *n, cues);
    if (const JsonNode* n = root.member("se")) cues.soundEffects = r.entries(*n, "se");
    if (const JsonNode* n = root.member("music")) readMusic(r, *n, cues);
    return file;
}

}  // namespace story

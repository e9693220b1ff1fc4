/*
 * Reads a day's cue sheet into DayCues and keeps what is well formed, even when other parts of the
 * file are at fault. The top function checks the file's keys and passes each section to a helper;
 * these come down to two shapes, a list of lines and a list of named objects with their lines.
 * Nothing is held back at the end as a whole: faults are in the diagnostics, and read says only
 * that the root was an object.
 */
#include "story/readers/cue_sheet_file.h"

#include <optional>

#include "story/readers/json_fields.h"
#include "story/readers/json_tree.h"

namespace story {
namespace {

constexpr const char* kItemForms = "a line, [first, last] or {\"line\": ..., \"note\": \"...\"}";

class CueReader : public JsonFields {
  public:
    using JsonFields::JsonFields;

    // A line or a [first, last] range; anything else is reported as not one
    // of `forms`.
    std::optional<LineRange> span(const JsonNode& node, const std::string& path, const char* forms) {
        LineRange span;
        span.fileLine = node.line;
        // A single number becomes a range of one line: 115 gives first 115 and last 115, while
        // [65, 107] gives 65 and 107. number() reports its own faults, so a bad value returns
        // without a second message. The order of first and last is not checked here.
        if (node.kind == JsonNode::Kind::Integer) {
            const auto n = number(node, path);
            if (!n) return std::nullopt;
            span.first = span.last = *n;
            return span;
        }
        if (!node.isArray() || node.items.size() != 2) {
            fault(node.line, path + " must be " + forms);
            return std::nullopt;
        }
        const auto first = number(node.items[0], indexPath(path, 0));
        const auto last = number(node.items[1], indexPath(path, 1));
        if (!first || !last) return std::nullopt;
        span.first = *first;
        span.last = *last;
        return span;
    }

    // Adds the noted form to the two that span() takes: {"line": 219, "note": "why"} gives 219 to
    // 219 with the note "why". A missing key returns silently because object() has already
    // reported it.
    std::optional<LineRange> item(const JsonNode& node, const std::string& path) {
        if (!node.isObject()) return span(node, path, kItemForms);
        object(node, path, {"line", "note"});
        const JsonNode* line = node.member("line");
        const JsonNode* note = node.member("note");
        if (!line || !note) return std::nullopt;
        // The line is read before the note is judged, so faults in both are reported. The text
        // names only two forms here, since a noted item cannot hold another one.
        auto s = span(*line, joinPath(path, "line"), "a line or [first, last]");
        if (note->kind != JsonNode::Kind::String || note->text.empty()) {
            fault(note->line, joinPath(path, "note") + " must be a text saying why");
            return std::nullopt;
        }
        if (s) s->note = note->text;
        return s;
    }

    LineRanges lines(const JsonNode& node, const std::string& path) {
        LineRanges spans;
        if (!list(node, path)) return spans;
        for (std::size_t i = 0; i < node.items.size(); ++i) {
            if (auto s = item(node.items[i], indexPath(path, i))) spans.push_back(std::move(*s));
        }
        return spans;
    }

    // An entry needs both its keys and a name that is not empty, but it is kept even if some or
    // all of its lines were refused. Its fileLine is that of the name, not of the opening brace.
    std::vector<CueEntry> entries(const JsonNode& node, const std::string& path) {
        std::vector<CueEntry> list;
        if (!this->list(node, path)) return list;
        for (std::size_t i = 0; i < node.items.size(); ++i) {
            const JsonNode& item = node.items[i];
            const std::string p = indexPath(path, i);
            if (!object(item, p, {"object", "lines"}).isObject) continue;
            const JsonNode* name = item.member("object");
            const JsonNode* spans = item.member("lines");
            if (!name || !spans) continue;
            if (name->kind != JsonNode::Kind::String || name->text.empty()) {
                fault(name->line, joinPath(p, "object") + " must be the name of an object");
                continue;
            }
            CueEntry entry;
            entry.object = name->text;
            entry.fileLine = name->line;
            entry.lines = lines(*spans, joinPath(p, "lines"));
            list.push_back(std::move(entry));
        }
        return list;
    }

};

// The dots are part of the key names, not steps of a path, so member() gets the whole string. The
// four names stand both in the allowed list and in the table below and must agree: a name missing
// from the first is reported as unknown, one missing from the second is never read.
void readFlags(CueReader& r, const JsonNode& node, DayCues& cues) {
    if (!r.object(node, "flags",
                  {"KFadeS.FadeIn", "KFadeS.FadeStart", "KFadeK.FadeIn", "KFadeK.FadeStart"})
             .isObject) {
        return;
    }
    const std::pair<const char*, LineRanges*> lists[] = {{"KFadeS.FadeIn", &cues.sFadeIn},
                                                        {"KFadeS.FadeStart", &cues.sFadeStart},
                                                        {"KFadeK.FadeIn", &cues.kFadeIn},
                                                        {"KFadeK.FadeStart", &cues.kFadeStart}};
    for (const auto& [key, target] : lists) {
        if (const JsonNode* n = node.member(key)) *target = r.lines(*n, joinPath("flags", key));
    }
}

void readBlood(CueReader& r, const JsonNode& node, DayCues& cues) {
    if (!r.object(node, "blood", {"ranges", "shake", "sound"}).isObject) return;
    if (const JsonNode* n = node.member("ranges")) cues.bloodRanges = r.lines(*n, "blood.ranges");
    if (const JsonNode* n = node.member("shake")) cues.shakeLines = r.lines(*n, "blood.shake");
    if (const JsonNode* n = node.member("sound")) cues.bloodSoundLines = r.lines(*n, "blood.sound");
}

// start names the objects to use and so is read as entries; fade and end hold bare lines.
void readMusic(CueReader& r, const JsonNode& node, DayCues& cues) {
    if (!r.object(node, "music", {"start", "fade", "end"}).isObject) return;
    if (const JsonNode* n = node.member("start")) cues.musicStarts = r.entries(*n, "music.start");
    if (const JsonNode* n = node.member("fade")) cues.musicFades = r.lines(*n, "music.fade");
    if (const JsonNode* n = node.member("end")) cues.musicEnds = r.lines(*n, "music.end");
}

}  // namespace

CueSheetFile readCueSheet(int day, const std::string& path, std::string_view bytes,
                          Diagnostics& out) {
    CueSheetFile file;
    file.path = path;
    CueReader r(file.path, out);
    // All nine keys are required, so a day that does not use a section still writes it, as with
    // "k": []. The tree belongs to r, which must live as long as root is used.
    const JsonNode* found =
        r.dayFile(bytes, day, {"day", "background", "overlay", "s", "k", "flags", "blood", "se", "music"});
    if (!found) return file;
    const JsonNode& root = *found;
    // Set before the sections are read, so it stays true when keys are missing or values are
    // refused; callers have to look at the diagnostics to know whether cues is whole.
    file.read = true;
    DayCues& cues = file.cues;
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

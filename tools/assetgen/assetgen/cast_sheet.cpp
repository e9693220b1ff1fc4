/*
 * Reads a JSON cast sheet into typed entries and gathers its faults as text instead of stopping at
 * the first. `load` slurps the file and hands it to `parse`, which builds the JSON tree, then
 * walks the characters, backgrounds, pictures, effects, music and sound effects in turn. A
 * `Checker` pulls each field out, reports what is wrong and returns a fallback so the walk can go
 * on; `SlotLines` turns a slot name into a line number for the message. Characters must be read
 * before pictures, which look their kind up. At the end, a fault count higher than at the start
 * discards the sheet.
 */
#include "assetgen/cast_sheet.h"

#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>

#include "assetgen/music_theory.h"
#include "assetgen/vocabulary.h"

namespace assetgen {

namespace {

using nlohmann::json;

// Finds where a JSON text stops being JSON, without exceptions.
class ErrorSpotter : public nlohmann::json_sax<json> {
  public:
    // Both fields keep their initial values unless `parse_error` runs, so they mean something only
    // after a failed parse.
    std::size_t position = 0;
    std::string message;

    // The handlers that follow return true because a false return would stop the parse before it
    // reached the error being looked for.
    bool null() override { return true; }
    bool boolean(bool) override { return true; }
    bool number_integer(number_integer_t) override { return true; }
    bool number_unsigned(number_unsigned_t) override { return true; }
    bool number_float(number_float_t, const string_t&) override { return true; }
    bool string(string_t&) override { return true; }
    bool binary(binary_t&) override { return true; }
    bool start_object(std::size_t) override { return true; }
    bool key(string_t&) override { return true; }
    bool end_object() override { return true; }
    bool start_array(std::size_t) override { return true; }
    bool end_array() override { return true; }
    // Returning false ends the parse here, so the first error is the one kept. The message is
    // copied because the exception belongs to the parser and need not outlive this call.
    bool parse_error(std::size_t pos, const std::string&,
                     const nlohmann::detail::exception& ex) override {
        position = pos;
        message = ex.what();
        return false;
    }
};

int lineAtOffset(std::string_view text, std::size_t offset) {
    int line = 1;
    for (std::size_t i = 0; i < offset && i < text.size(); ++i)
        if (text[i] == '\n') ++line;
    return line;
}

// nlohmann-json keeps no positions, so a slot's faults are reported at the line
// where its name first stands as a value.
class SlotLines {
  public:
    // Keeps only a view, so the text must outlive this object.
    explicit SlotLines(std::string_view text) : text_(text) {}

    int lineOf(const std::string& slot) const {
        if (slot.empty()) return 1;
        const std::string quoted = "\"" + slot + "\"";
        std::size_t from = 0;
        while (true) {
            const std::size_t at = text_.find(quoted, from);
            if (at == std::string_view::npos) return 1;
            std::size_t after = at + quoted.size();
            while (after < text_.size() && (text_[after] == ' ' || text_[after] == '\t')) ++after;
            // A quoted name followed by a colon is a JSON key, not a value. With `"rain": 1,
            // "slot": "rain"` the first match is passed over and the second one gives the line.
            if (after >= text_.size() || text_[after] != ':') return lineAtOffset(text_, at);
            from = at + 1;
        }
    }

  private:
    std::string_view text_;
};

// Every getter here follows one pattern: report the fault, then return an empty or fallback value.
// Callers therefore need no error handling of their own, but must not take a returned value as
// proof that the field was good; only the fault count tells. The line finder and the fault list
// are held by reference and must outlive the checker.
class Checker {
  public:
    Checker(std::string label, const SlotLines& lines, std::vector<std::string>& faults)
        : label_(std::move(label)), lines_(lines), faults_(faults) {}

    void fault(const std::string& slot, const std::string& what) {
        std::ostringstream s;
        s << label_ << ":" << lines_.lineOf(slot) << ": ";
        if (!slot.empty()) s << slot << ": ";
        s << what;
        faults_.push_back(s.str());
    }

    // `required` decides only whether absence is a fault. A value of the wrong type is reported
    // for optional fields too.
    std::string text(const json& obj, const std::string& slot, const char* key, bool required) {
        const auto it = obj.find(key);
        if (it == obj.end()) {
            if (required) fault(slot, std::string("missing \"") + key + "\"");
            return {};
        }
        if (!it->is_string()) {
            fault(slot, std::string("\"") + key + "\" must be a string");
            return {};
        }
        return it->get<std::string>();
    }

    // The field is always required here; callers with an optional word test `contains` on the
    // object first.
    std::string word(const json& obj, const std::string& slot, const char* key,
                     const std::vector<std::string>& allowed) {
        std::string w = text(obj, slot, key, true);
        // Nothing is looked up for an empty result, so a missing field gives one fault and not a
        // second one about an unknown word.
        if (!w.empty() && !contains(allowed, w))
            fault(slot, std::string("unknown ") + key + " \"" + w + "\"");
        return w;
    }

    // Returns the accepted words in sheet order, without duplicates. A bad word is reported and
    // dropped while the rest of the list is still checked, so one pass shows all its faults.
    std::vector<std::string> words(const json& obj, const std::string& slot, const char* key,
                                   const std::vector<std::string>& allowed, bool mayBeEmpty) {
        std::vector<std::string> out;
        const auto it = obj.find(key);
        if (it == obj.end() || !it->is_array()) {
            fault(slot, std::string("\"") + key + "\" must be a list of words");
            return out;
        }
        for (const json& w : *it) {
            if (!w.is_string()) {
                fault(slot, std::string("\"") + key + "\" holds a value that is not a word");
                continue;
            }
            const std::string s = w.get<std::string>();
            if (!contains(allowed, s))
                fault(slot, std::string("\"") + key + "\" holds the unknown word \"" + s + "\"");
            else if (contains(out, s))
                fault(slot, std::string("\"") + s + "\" is listed twice in \"" + key + "\"");
            else
                out.push_back(s);
        }
        // Looks at the list as written, not just at what was kept: a list holding a single unknown
        // word has had its fault already and is not called empty as well.
        if (out.empty() && !mayBeEmpty && it->empty())
            fault(slot, std::string("\"") + key + "\" is empty");
        return out;
    }

    // Falls back to a default `Color`, opaque black, after a fault.
    Color color(const json& obj, const std::string& slot, const char* key) {
        const std::string s = text(obj, slot, key, true);
        if (s.empty()) return {};
        const auto c = parseHexColor(s);
        if (!c) fault(slot, std::string("\"") + key + "\" is not a #RRGGBB colour: \"" + s + "\"");
        return c.value_or(Color{});
    }

    // Bad entries are dropped from the result, so it can be shorter than the list in the sheet,
    // but only when a fault has been reported.
    std::vector<Color> palette(const json& obj, const std::string& slot, std::size_t minimum) {
        std::vector<Color> out;
        const auto it = obj.find("palette");
        if (it == obj.end() || !it->is_array()) {
            fault(slot, "\"palette\" must be a list of #RRGGBB colours");
            return out;
        }
        for (const json& v : *it) {
            const auto c = v.is_string() ? parseHexColor(v.get<std::string>()) : std::nullopt;
            if (!c)
                fault(slot, "\"palette\" holds " + v.dump() + ", which is not a #RRGGBB colour");
            else
                out.push_back(*c);
        }
        // Counts the colours as written, not those that parsed. With a minimum of 3, a list of
        // three with one misspelt gives the one fault about that colour and none about the length.
        if (it->size() < minimum)
            fault(slot, "\"palette\" needs at least " + std::to_string(minimum) + " colours");
        return out;
    }

    // A value that is no number, or lies outside the range, is reported and replaced by `lo`, so
    // the caller still has a number inside its range to store.
    float number(const json& obj, const std::string& slot, const char* key, float lo, float hi) {
        const auto it = obj.find(key);
        if (it == obj.end() || !it->is_number()) {
            fault(slot, std::string("\"") + key + "\" must be a number");
            return lo;
        }
        const double v = it->get<double>();
        if (v < lo || v > hi) {
            std::ostringstream s;
            s << "\"" << key << "\" is " << v << ", outside " << lo << " to " << hi;
            fault(slot, s.str());
            return lo;
        }
        return static_cast<float>(v);
    }

    // A slot names a file, so it is kept to letters, digits and underscores.
    std::string slotName(const json& obj, std::set<std::string>& seen) {
        // An empty return tells the caller to skip the entry, since without a usable name its
        // other faults could not be tied to anything.
        const auto it = obj.find("slot");
        if (it == obj.end() || !it->is_string() || it->get<std::string>().empty()) {
            fault("", "an entry has no \"slot\" name");
            return {};
        }
        const std::string slot = it->get<std::string>();
        for (const char c : slot) {
            const bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
                            (c >= '0' && c <= '9') || c == '_';
            if (!ok) {
                fault(slot, "a slot name may hold only letters, digits and underscores");
                return {};
            }
        }
        // `insert` reports false in `second` when the name is already there. The name is still
        // returned, so the rest of the repeated entry gets checked too.
        if (!seen.insert(slot).second) fault(slot, "the slot is named twice");
        return slot;
    }

    // A missing list is allowed and gives null without a fault; a value of another type gives null
    // with one. The pointer leads into `root`, which must stay alive and unchanged while it is
    // used.
    const json* list(const json& root, const char* key) {
        const auto it = root.find(key);
        if (it == root.end()) return nullptr;
        if (!it->is_array()) {
            fault("", std::string("\"") + key + "\" must be a list");
            return nullptr;
        }
        return &*it;
    }

  private:
    std::string label_;
    const SlotLines& lines_;
    std::vector<std::string>& faults_;
};

}  // namespace

std::optional<CastSheet> CastSheet::load(const std::filesystem::path& file,
                                         std::vector<std::string>& faults) {
    // Binary mode keeps the bytes as they stand in the file, with no newline translation.
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        faults.push_back(file.string() + ": cannot be read");
        return std::nullopt;
    }
    std::ostringstream buffer;
    buffer << in.rdbuf();
    // The temporary string lives until `parse` returns, which is as long as its view is needed. An
    // empty file arrives as empty text and is reported as invalid JSON.
    return parse(buffer.str(), file.string(), faults);
}

std::optional<CastSheet> CastSheet::parse(std::string_view text, const std::string& label,
                                          std::vector<std::string>& faults) {
    // The caller's list may already hold faults from elsewhere, so success is judged by growth
    // from this count and not by emptiness.
    const std::size_t before = faults.size();
    // The last argument turns exceptions off: bad text comes back as a discarded value. That value
    // says nothing about where the error was, so the failing text is run through once more with
    // `ErrorSpotter`.
    const json root = json::parse(text.begin(), text.end(), nullptr, false);
    if (root.is_discarded()) {
        ErrorSpotter spotter;
        json::sax_parse(text.begin(), text.end(), &spotter);
        faults.push_back(label + ":" + std::to_string(lineAtOffset(text, spotter.position)) +
                         ": not valid JSON (" + spotter.message + ")");
        return std::nullopt;
    }
    const SlotLines lines(text);
    Checker check(label, lines, faults);
    // The lists are looked up by key, so nothing further can be checked when the root is an array
    // or a plain value.
    if (!root.is_object()) {
        check.fault("", "the sheet must be a JSON object");
        return std::nullopt;
    }

    CastSheet sheet;
    // One set serves every list that has slots, so a background and a piece of music cannot share
    // a name either.
    std::set<std::string> seen;
    // Character id to kind. It has to be complete before the pictures are read, because each
    // picture copies its character's kind from here.
    std::map<std::string, std::string> kinds;

    if (const json* chars = check.list(root, "characters")) {
        for (const json& c : *chars) {
            if (!c.is_object()) continue;
            const auto id = c.find("id");
            const auto kind = c.find("kind");
            if (id == c.end() || !id->is_string() || kind == c.end() || !kind->is_string()) {
                check.fault("", "a character needs an \"id\" and a \"kind\"");
                continue;
            }
            const std::string k = kind->get<std::string>();
            if (!contains(Vocabulary::characterKinds(), k))
                check.fault(id->get<std::string>(), "unknown kind \"" + k + "\"");
            // Recorded even when the kind is unknown; otherwise every picture of this character
            // would add a misleading "not in the cast" fault. An id given twice keeps the later
            // kind.
            kinds[id->get<std::string>()] = k;
        }
    }

    if (const json* list = check.list(root, "backgrounds")) {
        for (const json& b : *list) {
            if (!b.is_object()) continue;
            BackgroundEntry entry;
            entry.slot = check.slotName(b, seen);
            // `slotName` has already reported why the name is unusable.
            if (entry.slot.empty()) continue;
            entry.name = check.text(b, entry.slot, "name", false);
            entry.timeOfDay = check.word(b, entry.slot, "time_of_day", Vocabulary::timesOfDay());
            entry.palette = check.palette(b, entry.slot, 3);
            entry.shapes =
                check.words(b, entry.slot, "shapes", Vocabulary::backgroundShapes(), false);
            sheet.backgrounds_.push_back(std::move(entry));
        }
    }

    if (const json* list = check.list(root, "pictures")) {
        for (const json& p : *list) {
            if (!p.is_object()) continue;
            FigureEntry entry;
            entry.slot = check.slotName(p, seen);
            if (entry.slot.empty()) continue;
            entry.layer = check.word(p, entry.slot, "layer", Vocabulary::layers());
            entry.character = check.text(p, entry.slot, "character", true);
            if (!entry.character.empty()) {
                // The kind is not a field of the picture: it comes from the character's entry,
                // whatever order the two lists have in the sheet.
                const auto k = kinds.find(entry.character);
                if (k == kinds.end())
                    check.fault(entry.slot,
                                "character \"" + entry.character + "\" is not in the cast");
                else
                    entry.kind = k->second;
            }
            entry.pose = check.text(p, entry.slot, "pose", false);
            entry.mood = check.text(p, entry.slot, "mood", false);
            // The face, the facing, the sex and the age may be left out: a neutral face
            // seen from the front, an adult of twenty.
            if (p.contains("expression"))
                entry.expression =
                    check.word(p, entry.slot, "expression", Vocabulary::expressions());
            // Guarded by `contains` because `word` treats absence as a fault; without the key the
            // entry keeps its default.
            if (p.contains("view")) entry.view = check.word(p, entry.slot, "view", Vocabulary::views());
            if (p.contains("sex")) entry.sex = check.word(p, entry.slot, "sex", Vocabulary::sexes());
            // The range is checked before the cast, which drops any fraction: 12.9 becomes 12.
            if (p.contains("age"))
                entry.age = static_cast<int>(check.number(p, entry.slot, "age", 1.0f, 110.0f));
            const auto sil = p.find("silhouette");
            // One fault stands for the whole missing block, rather than one for each word inside
            // it.
            if (sil == p.end() || !sil->is_object()) {
                check.fault(entry.slot, "missing \"silhouette\"");
            } else {
                Silhouette& s = entry.silhouette;
                s.hair = check.word(*sil, entry.slot, "hair", Vocabulary::hair());
                s.height = check.word(*sil, entry.slot, "height", Vocabulary::heights());
                s.build = check.word(*sil, entry.slot, "build", Vocabulary::builds());
                s.clothing = check.word(*sil, entry.slot, "clothing", Vocabulary::clothing());
                s.extras = check.words(*sil, entry.slot, "extras", Vocabulary::extras(), true);
                // The older way of saying which way a figure faces, where no view is given.
                if (!p.contains("view")) {
                    // Tested in this order on purpose to keep in mind: with both extras listed,
                    // the second assignment wins and the view is "over_shoulder". An explicit
                    // "view" takes precedence over either.
                    if (s.has("back_turned")) entry.view = "back";
                    if (s.has("half_turned")) entry.view = "over_shoulder";
                }
            }
            entry.mainColor = check.color(p, entry.slot, "main_color");
            entry.accentColor = check.color(p, entry.slot, "accent_color");
            // Hair and skin colours are optional, unlike the two above, and keep the entry's
            // defaults when left out.
            if (p.contains("hair_color")) entry.hairColor = check.color(p, entry.slot, "hair_color");
            if (p.contains("skin_color")) entry.skinColor = check.color(p, entry.slot, "skin_color");
            sheet.figures_.push_back(std::move(entry));
        }
    }

    if (const json* list = check.list(root, "effects")) {
        for (const json& e : *list) {
            if (!e.is_object()) continue;
            EffectEntry entry;
            entry.slot = check.slotName(e, seen);
            if (entry.slot.empty()) continue;
            entry.palette = check.palette(e, entry.slot, 1);
            sheet.effects_.push_back(std::move(entry));
        }
    }

    if (const json* list = check.list(root, "music")) {
        for (const json& m : *list) {
            if (!m.is_object()) continue;
            MusicEntry entry;
            entry.slot = check.slotName(m, seen);
            if (entry.slot.empty()) continue;
            entry.title = check.text(m, entry.slot, "title", false);
            entry.bpm = check.number(m, entry.slot, "bpm", 40.0f, 180.0f);
            entry.key = check.text(m, entry.slot, "key", true);
            // Key and scale are looked up in `MusicTheory` instead of a word list, and only when
            // there is text to look up, so a missing one is reported once.
            if (!entry.key.empty() && !MusicTheory::pitchClass(entry.key))
                check.fault(entry.slot, "unknown key \"" + entry.key + "\"");
            entry.scale = check.text(m, entry.slot, "scale", true);
            if (!entry.scale.empty() && !MusicTheory::scaleSteps(entry.scale))
                check.fault(entry.slot, "unknown scale \"" + entry.scale + "\"");
            entry.instruments =
                check.words(m, entry.slot, "instruments", Vocabulary::instruments(), false);
            sheet.music_.push_back(std::move(entry));
        }
    }

    if (const json* list = check.list(root, "sound_effects")) {
        for (const json& s : *list) {
            if (!s.is_object()) continue;
            SoundEntry entry;
            entry.slot = check.slotName(s, seen);
            if (entry.slot.empty()) continue;
            entry.what = check.text(s, entry.slot, "what", false);
            entry.duration = check.number(s, entry.slot, "duration", 0.2f, 3.0f);
            entry.synthesis = check.words(s, entry.slot, "synthesis", Vocabulary::synthesis(), false);
            sheet.sounds_.push_back(std::move(entry));
        }
    }

    // A caller's list that came in with two faults and still has two means this sheet is accepted.
    // One more, from any list above, and the whole sheet is withheld.
    if (faults.size() != before) return std::nullopt;
    return sheet;
}

}  // namespace assetgen

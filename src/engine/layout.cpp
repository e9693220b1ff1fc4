/*
 * Turns layout JSON into prototype trees and copies those trees for use. Objects are read depth
 * first into a flat list, and their components' settings are left pending until the whole tree
 * exists and its names are indexed; then one pass over the components reads settings and a second
 * validates them. A layout is stored only if no step recorded a fault. Cloning walks the tree in
 * the same order as reading, so an object's index in the layout's flat list is also its copy's
 * index in the new list, and references are resolved through that shared numbering.
 */
#include "engine/layout.h"

#include <algorithm>
#include <cmath>
#include <deque>
#include <fstream>
#include <sstream>

#include "engine/component_registry.h"
#include "engine/engine.h"

namespace engine {

using nlohmann::json;

// ---------------------------------------------------------------------------
// Building a screen from the prototypes
// ---------------------------------------------------------------------------

std::shared_ptr<Object> Object::cloneTree(Engine& engine, std::vector<Object*>& flat) const {
    // Adds the copy to flat before going down into the children. This parent-first order must
    // match the one readObject uses, or an index into the layout's flat list would pick the wrong
    // object among the copies.
    auto copy = std::make_shared<Object>(engine, name_);
    copy->activeSelf_ = activeSelf_;
    copy->rect_ = rect_;
    copy->tapTarget_ = tapTarget_;
    flat.push_back(copy.get());
    copy->components_.reserve(components_.size());
    for (auto& c : components_) {
        // The clone is owned at once by a unique_ptr, then pointed at the new object, so that the
        // copied component belongs to the copy and not to the prototype it came from.
        std::unique_ptr<Component> cc(c->clone());
        cc->object_ = copy.get();
        copy->components_.push_back(std::move(cc));
    }
    copy->children_.reserve(children_.size());
    for (auto& ch : children_) {
        auto cch = ch->cloneTree(engine, flat);
        // The parent is a plain pointer back up, while ownership runs downwards through children_.
        // The root of the cloned tree gets no parent here.
        cch->parent_ = copy.get();
        copy->children_.push_back(std::move(cch));
    }
    return copy;
}

namespace {
// The host for the Resolve pass. It answers only by index: lookups by name find nothing and there
// are no prototypes to hand out, since names were dealt with when the layout was read.
class BuiltHost final : public BinderHost {
public:
    explicit BuiltHost(const std::vector<Object*>& objs) : objs_(objs) {}
    int findObject(const std::string&, int& count) const override {
        count = 0;
        return -1;
    }
    const Object* prototype(int) const override { return nullptr; }
    // The index is not range-checked, so it must come from the layout whose objects were cloned
    // into this list, in the same order.
    Object* built(int index) const override { return objs_[static_cast<std::size_t>(index)]; }

private:
    // A reference, not a copy: the vector must outlive the host and keep its contents while a
    // binder is using it.
    const std::vector<Object*>& objs_;
};
}  // namespace

// Clones every root before binding any component, because a reference may point to an object that
// comes later in the layout or under another root. Only when the list is complete can each index
// be looked up in it.
std::vector<std::shared_ptr<Object>> Layout::instantiate(Engine& engine,
                                                         std::vector<Object*>* flat) const {
    std::vector<Object*> built;
    built.reserve(flat_.size());
    std::vector<std::shared_ptr<Object>> roots;
    roots.reserve(roots_.size());
    for (auto& r : roots_) roots.push_back(r->cloneTree(engine, built));
    BuiltHost host(built);
    Binder binder(Binder::Mode::Resolve, host);
    for (Object* o : built)
        for (auto& c : o->components()) c->bind(binder);
    // Handed over only after the binding, as the host reads this same vector. The pointers don't
    // own their objects; the returned roots do, so the list is good only while those trees live.
    if (flat) *flat = std::move(built);
    return roots;
}

// With a name used more than once, the index is that of its first object and count tells the
// caller that the name is ambiguous. An unknown name gives -1 and a count of 0.
int Layout::findObject(const std::string& name, int& count) const {
    auto it = names_.find(name);
    if (it == names_.end()) {
        count = 0;
        return -1;
    }
    count = it->second.second;
    return it->second.first;
}

const Object* Layout::prototype(int index) const {
    // The sign is tested first, since a negative index cast to size_t would become a huge number.
    if (index < 0 || static_cast<std::size_t>(index) >= flat_.size()) return nullptr;
    return flat_[static_cast<std::size_t>(index)];
}

// ---------------------------------------------------------------------------
// Reading layout files
// ---------------------------------------------------------------------------

struct LayoutReader {
    // These references tie the reader to one loadText call: flat is the layout's own list, and the
    // parsed document must outlive the reader because pending keeps pointers into it.
    Engine& engine;
    const ComponentRegistry& registry;
    Layout& layout;
    std::vector<std::string>& errors;
    std::vector<Object*>& flat;
    // Component settings objects, in the order of flat's components, for the
    // Read pass that runs once every name is known.
    std::vector<std::pair<Component*, std::pair<const json*, std::string>>> pending;
    // The repeated objects' copies, which `pending` points into.
    std::deque<json> copies;

    void fail(const std::string& path, const std::string& msg) {
        errors.push_back(path + ": " + msg);
    }

    // Returns null only when the JSON value is not an object. Any other fault is recorded and
    // reading goes on, even with an empty name, so that one pass can report the faults further
    // down too.
    std::shared_ptr<Object> readObject(const json& j, const std::string& path) {
        if (!j.is_object()) {
            fail(path, "expected an object description {\"name\": ...}");
            return nullptr;
        }
        std::string name;
        if (auto it = j.find("name"); it != j.end() && it->is_string() && !it->get<std::string>().empty())
            name = it->get<std::string>();
        else
            fail(path + "/name", "every object needs a non-empty name");
        auto obj = std::make_shared<Object>(engine, name);
        // Entered before the children are read, which puts parents ahead of children in flat and
        // fixes the index by which this object is known from here on.
        flat.push_back(obj.get());

        for (auto it = j.begin(); it != j.end(); ++it) {
            const std::string& key = it.key();
            const json& v = it.value();
            const std::string p = path + "/" + key;
            // The name was read above, and repeat was dealt with by readObjects before this call.
            if (key == "name" || key == "repeat") continue;
            if (key == "active") {
                if (v.is_boolean())
                    obj->activeSelf_ = v.get<bool>();
                else
                    fail(p, "expected true or false");
            } else if (key == "tapTarget") {
                if (v.is_boolean())
                    obj->tapTarget_ = v.get<bool>();
                else
                    fail(p, "expected true or false");
            } else if (key == "rect") {
                if (v.is_array() && v.size() == 4 &&
                    std::all_of(v.begin(), v.end(), [](const json& n) { return n.is_number(); })) {
                    obj->rect_ = {v[0].get<float>(), v[1].get<float>(), v[2].get<float>(),
                                  v[3].get<float>()};
                    if (obj->rect_.w < 0 || obj->rect_.h < 0) fail(p, "width and height must not be negative");
                } else {
                    fail(p, "expected [x, y, width, height] in canvas pixels");
                }
            } else if (key == "components") {
                if (!v.is_array()) {
                    fail(p, "expected a list of components");
                    continue;
                }
                for (std::size_t i = 0; i < v.size(); ++i) readComponent(*obj, v[i], p + "/" + std::to_string(i));
            } else if (key == "children") {
                if (!v.is_array()) {
                    fail(p, "expected a list of objects");
                    continue;
                }
                for (std::size_t i = 0; i < v.size(); ++i)
                    for (auto& child : readObjects(v[i], p + "/" + std::to_string(i))) {
                        child->parent_ = obj.get();
                        obj->children_.push_back(std::move(child));
                    }
            } else {
                fail(p, "unknown property \"" + key +
                            "\" (an object has name, active, rect, tapTarget, components, children, repeat)");
            }
        }
        return obj;
    }

    // One object, or the copies of a repeated one.
    std::vector<std::shared_ptr<Object>> readObjects(const json& j, const std::string& path) {
        std::vector<std::shared_ptr<Object>> out;
        if (j.is_object() && j.contains("repeat")) {
            for (json& copy : repeated(j, path)) {
                // The copy is put in its final place before it is read, because readComponent
                // keeps the address of each component's JSON. Appending to a deque leaves its
                // earlier elements where they are, whereas a vector could move them. Each copy is
                // read under the template's path, so its faults point to the JSON the author
                // wrote.
                copies.push_back(std::move(copy));
                if (auto o = readObject(copies.back(), path)) out.push_back(std::move(o));
            }
        } else if (auto o = readObject(j, path)) {
            out.push_back(std::move(o));
        }
        return out;
    }

    static bool isRect(const json& v) {
        return v.is_array() && v.size() == 4 &&
               std::all_of(v.begin(), v.end(), [](const json& n) { return n.is_number(); });
    }

    // "{n}" in every string made the copy's number (a string that is just
    // "{n}" becomes the number itself).
    static json numbered(const json& v, int n) {
        // Works on values only; object keys are kept as they are. For copy 3, "day{n}" becomes the
        // string "day3", while "{n}" alone becomes the integer 3, so it can fill a setting that
        // wants a number. Near the end of the string compare sees fewer than three characters and
        // simply doesn't match.
        if (v.is_string()) {
            const std::string s = v.get<std::string>();
            if (s == "{n}") return n;
            std::string r;
            for (std::size_t at = 0; at < s.size();) {
                if (s.compare(at, 3, "{n}") == 0) {
                    r += std::to_string(n);
                    at += 3;
                } else {
                    r += s[at++];
                }
            }
            return r;
        }
        if (v.is_array()) {
            json a = json::array();
            for (const json& e : v) a.push_back(numbered(e, n));
            return a;
        }
        if (v.is_object()) {
            json o = json::object();
            for (auto it = v.begin(); it != v.end(); ++it) o[it.key()] = numbered(it.value(), n);
            return o;
        }
        return v;
    }

    // Moves a copy (and its children with it) from the template's cell to
    // its own, stretching it and its children by the cell's change in width.
    static void placed(json& o, float dx, float dy, float dw) {
        // Children get the same shift as their parent, so their rects are canvas positions, not
        // offsets from it. dw is negative when copies are narrowed; a child narrower than that
        // loss ends up with a negative width, which readObject then reports. A malformed rect is
        // left alone for readObject to report as well.
        if (auto r = o.find("rect"); r != o.end() && isRect(*r)) {
            *r = json::array({(*r)[0].get<float>() + dx, (*r)[1].get<float>() + dy,
                              (*r)[2].get<float>() + dw, (*r)[3].get<float>()});
        }
        if (auto c = o.find("children"); c != o.end() && c->is_array())
            for (json& child : *c)
                if (child.is_object()) placed(child, dx, dy, dw);
    }

    // The copies of an object with
    //   "repeat": {"per": "day", "area": [x, y, w, h], "gap": [gx, gy], "minWidth": m,
    //              "shownFirst": k}
    // one for each of the count's numbers 1..N, "{n}" in its strings made the
    // number; with shownFirst, the copies after the first k start hidden (as
    // if "active": false), for the screen to show. Its rect is the first copy's, at the area's corner; the copies
    // fill the area in rows, as many to a row as fit at the rect's width; when
    // the rows the area holds are full they share each row in narrower
    // copies, down to minWidth (the rect's width if not given). More than
    // that do not fit, and the layout is refused.
    std::vector<json> repeated(const json& j, const std::string& path) {
        // Checks the description first, then works out the grid, then makes the copies. Any fault
        // returns an empty list, so the template is not read at all and faults inside it show only
        // once its repeat is right. A count of 0 also gives an empty list, without a fault.
        const std::string p = path + "/repeat";
        const json& r = j["repeat"];
        const std::string name = j.contains("name") && j["name"].is_string() ? j["name"].get<std::string>() : "";
        const std::string who = "\"" + name + "\" ";
        if (!r.is_object()) {
            fail(p, "expected {\"per\": ..., \"area\": [x, y, width, height], \"gap\": [x, y], \"minWidth\": ...}");
            return {};
        }
        bool ok = true;
        for (auto it = r.begin(); it != r.end(); ++it)
            if (it.key() != "per" && it.key() != "area" && it.key() != "gap" && it.key() != "minWidth" &&
                it.key() != "shownFirst") {
                fail(p + "/" + it.key(), "unknown property (a repeat has per, area, gap, minWidth, shownFirst)");
                ok = false;
            }
        // Filled by the last test of the chain below. A name the registry doesn't know and a count
        // it knows but has no number for yet are separate faults with separate messages.
        std::optional<int> count;
        auto per = r.find("per");
        if (per == r.end() || !per->is_string()) {
            fail(p + "/per", "expected the name of what the object is repeated for, such as \"day\"");
            ok = false;
        } else if (!registry.hasCount(per->get<std::string>())) {
            fail(p + "/per", "nothing called \"" + per->get<std::string>() + "\" to repeat " + who + "for");
            ok = false;
        } else if (!(count = registry.count(per->get<std::string>()))) {
            fail(p + "/per", "the number of each \"" + per->get<std::string>() +
                                 "\" is not known yet, so " + who + "cannot be repeated");
            ok = false;
        }
        auto area = r.find("area");
        if (area == r.end() || !isRect(*area)) {
            fail(p + "/area", "expected [x, y, width, height] in canvas pixels, where the copies may go");
            ok = false;
        }
        float gx = 0, gy = 0;
        if (auto g = r.find("gap"); g != r.end()) {
            if (g->is_array() && g->size() == 2 && (*g)[0].is_number() && (*g)[1].is_number() &&
                (*g)[0].get<float>() >= 0 && (*g)[1].get<float>() >= 0) {
                gx = (*g)[0].get<float>();
                gy = (*g)[1].get<float>();
            } else {
                fail(p + "/gap", "expected [x, y], the room between copies side by side and one above the other");
                ok = false;
            }
        }
        auto rect = j.find("rect");
        if (rect == j.end() || !isRect(*rect)) {
            fail(path + "/rect", "a repeated object needs its rect, the first copy's [x, y, width, height]");
            ok = false;
        }
        // Up to here the checks run independently, so several faults can be reported together. The
        // values below depend on all of them, including the count, and from here on the first
        // fault ends the work.
        if (!ok) return {};
        const float ax = (*area)[0].get<float>(), ay = (*area)[1].get<float>();
        const float aw = (*area)[2].get<float>(), ah = (*area)[3].get<float>();
        const float tx = (*rect)[0].get<float>(), ty = (*rect)[1].get<float>();
        const float tw = (*rect)[2].get<float>(), th = (*rect)[3].get<float>();
        // Without a minWidth the copies may not shrink at all, so a count beyond what fits at the
        // rect's own width is refused.
        float minWidth = tw;
        if (auto m = r.find("minWidth"); m != r.end()) {
            if (m->is_number() && m->get<float>() > 0 && m->get<float>() <= tw) {
                minWidth = m->get<float>();
            } else {
                fail(p + "/minWidth", "expected a width above 0 and at most the rect's");
                return {};
            }
        }
        int shown = -1;  // all
        if (auto f = r.find("shownFirst"); f != r.end()) {
            if (f->is_number_integer() && f->get<int>() >= 0) {
                shown = f->get<int>();
            } else {
                fail(p + "/shownFirst", "expected how many of the first copies are shown, 0 or more");
                return {};
            }
        }
        // The corners must match exactly because each copy is placed by its offset from the first.
        // A width above 0 and no wider than the area also ensures at least one column.
        if (tx != ax || ty != ay || tw > aw || th > ah || tw <= 0) {
            fail(path + "/rect", "the first copy's rect must start at its area's corner and fit in it");
            return {};
        }
        const int n = *count;
        // A row of copies has one gap fewer than it has copies, so adding one gap to the area lets
        // each copy count as its size plus a gap. With a 1000 x 210 area, a 190 x 100 rect and
        // gaps of 10, that is 220 / 110 = 2 rows and 1010 / 200 = 5 columns.
        const int rows = static_cast<int>(std::floor((ah + gy) / (th + gy)));
        int columns = static_cast<int>(std::floor((aw + gx) / (tw + gx)));
        float width = tw;
        if (n > columns * rows) {
            // Rounds up to the fewest columns that hold n in these rows, then shares the width
            // left after the gaps. In the same example, 12 copies need (12 + 1) / 2 = 6 columns of
            // (1000 - 50) / 6 = 158.3. 13 copies need 7 columns of 134.3, which a minWidth of 150
            // refuses, reporting room for 2 * 6 = 12.
            columns = (n + rows - 1) / rows;
            width = (aw - static_cast<float>(columns - 1) * gx) / static_cast<float>(columns);
            if (width < minWidth) {
                const int most = rows * static_cast<int>(std::floor((aw + gx) / (minWidth + gx)));
                fail(p, who + "repeated for each " + per->get<std::string>() + ": " +
                            std::to_string(n) + " copies do not fit in its area (it holds " +
                            std::to_string(most) + " at the least width " +
                            std::to_string(static_cast<int>(minWidth)) +
                            "); make the area larger or minWidth smaller");
                return {};
            }
        }
        std::vector<json> out;
        for (int k = 0; k < n; ++k) {
            json c = numbered(j, k + 1);
            c.erase("repeat");
            // k counts from 0 while the numbers in strings count from 1: with shownFirst 3, copies
            // 1 to 3 keep the template's own active setting and copy 4 is the first one hidden.
            if (shown >= 0 && k >= shown) c["active"] = false;
            // Fills row by row from the left. With 6 columns, k = 7 lands in column 1 of row 1,
            // both counted from 0. The last argument is 0 unless the copies had to be narrowed.
            placed(c, static_cast<float>(k % columns) * (width + gx),
                   static_cast<float>(k / columns) * (th + gy), width - tw);
            out.push_back(std::move(c));
        }
        return out;
    }

    // Creates and attaches the component but doesn't read its settings, since they may name
    // objects not read yet. Only "enabled" is applied here, as it belongs to every component and
    // not to a type's own bind. A component without a known type is dropped, so its settings are
    // not checked.
    void readComponent(Object& obj, const json& j, const std::string& path) {
        if (!j.is_object()) {
            fail(path, "expected a component description {\"type\": ...}");
            return;
        }
        auto t = j.find("type");
        if (t == j.end() || !t->is_string()) {
            fail(path + "/type", "every component needs a type");
            return;
        }
        const std::string type = t->get<std::string>();
        auto c = registry.create(type);
        if (!c) {
            fail(path + "/type", "unknown component type \"" + type + "\"");
            return;
        }
        if (auto e = j.find("enabled"); e != j.end()) {
            if (e->is_boolean())
                c->setEnabled(e->get<bool>());
            else
                fail(path + "/enabled", "expected true or false");
        }
        // The pointer is taken before ownership moves to the object; it stays good for the later
        // passes because the object is kept by the layout's tree.
        Component* raw = c.get();
        obj.attach(std::move(c), type);
        pending.push_back({raw, {&j, path}});
    }
};

namespace {
int lineOfByte(std::string_view text, std::size_t byte) {
    byte = std::min(byte, text.size());
    return 1 + static_cast<int>(std::count(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(byte), '\n'));
}

}  // namespace

// Each stage needs the one before it: parse, build the tree, index the names, read the settings,
// validate, store. Only a JSON error or a missing "objects" list ends it early; other faults are
// gathered so that they come back together.
std::vector<std::string> LayoutLibrary::loadText(const std::string& screen, std::string_view text,
                                                 const std::string& label,
                                                 const ComponentRegistry& registry) {
    std::vector<std::string> errors;
    json doc;
    try {
        doc = json::parse(text);
    } catch (const json::parse_error& e) {
        std::string what = e.what();
        // Drops the library's own prefix with its error code and position, since the message
        // already starts with the label and line.
        if (auto pos = what.find("syntax error"); pos != std::string::npos) what = what.substr(pos);
        errors.push_back(label + ":" + std::to_string(lineOfByte(text, e.byte > 0 ? e.byte - 1 : 0)) +
                         ": not valid JSON: " + what);
        return errors;
    } catch (const json::exception& e) {
        // A number beyond what a double holds ("1e999") is thrown as out of range.
        std::string what = e.what();
        if (auto pos = what.find("] "); pos != std::string::npos) what = what.substr(pos + 2);
        errors.push_back(label + ": not valid JSON: " + what);
        return errors;
    }

    auto layout = std::make_unique<Layout>();
    layout->screen_ = screen;
    // Kept apart from errors because these begin with a JSON path; the label is put in front of
    // each one at the end.
    std::vector<std::string> faults;
    LayoutReader reader{engine_, registry, *layout, faults, layout->flat_, {}, {}};

    if (!doc.is_object() || !doc.contains("objects") || !doc["objects"].is_array()) {
        errors.push_back(label + ": /: a layout is {\"objects\": [ ... ]}");
        return errors;
    }
    for (auto it = doc.begin(); it != doc.end(); ++it)
        if (it.key() != "objects") faults.push_back("/" + it.key() + ": unknown property");
    const json& objs = doc["objects"];
    for (std::size_t i = 0; i < objs.size(); ++i)
        for (auto& o : reader.readObjects(objs[i], "/objects/" + std::to_string(i)))
            layout->roots_.push_back(std::move(o));
    for (std::size_t i = 0; i < layout->flat_.size(); ++i) {
        auto& entry = layout->names_[layout->flat_[i]->name()];
        // Only the first object of a name sets the index, while every one raises the count. A name
        // at indexes 2 and 5 is stored as (2, 2).
        if (entry.second++ == 0) entry.first = static_cast<int>(i);
    }
    // Settings and references, now that every name is known.
    for (auto& [comp, src] : reader.pending) {
        Binder b(Binder::Mode::Read, *layout, src.first, src.second, &faults);
        comp->bind(b);
        // The binder knows which keys the component asked for during bind, so any other key is an
        // unknown setting, such as a misspelt one. "type" and "enabled" were used up by
        // readComponent.
        const auto& used = b.consumed();
        for (auto it = src.first->begin(); it != src.first->end(); ++it) {
            const std::string& k = it.key();
            if (k == "type" || k == "enabled") continue;
            if (std::find(used.begin(), used.end(), k) == used.end())
                faults.push_back(src.second + "/" + k + ": unknown setting for " + comp->typeName());
        }
    }
    // A loop of its own, so every component has had its settings read before the first one is
    // validated. There is no JSON in this pass, only the path to report faults under.
    for (auto& [comp, src] : reader.pending) {
        Binder b(Binder::Mode::Validate, *layout, nullptr, src.second, &faults);
        comp->bind(b);
    }
    for (auto& f : faults) errors.push_back(label + ": " + f);
    if (errors.empty()) {
        // A screen that fails to load keeps the layout it had. Success destroys the previous
        // layout of that name, so pointers obtained from find for it end here; the engine is told
        // once the new one is in place.
        layouts_[screen] = std::move(layout);
        engine_.layoutsChanged();
    }
    return errors;
}

// The screen takes its name from the file name without its extension, while faults carry the full
// path given.
std::vector<std::string> LayoutLibrary::loadFile(const std::filesystem::path& file,
                                                 const ComponentRegistry& registry) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return {file.string() + ":1: cannot read the file"};
    std::stringstream ss;
    // An empty file gives empty text, which the parser rejects, so it is reported as a fault like
    // other invalid JSON.
    ss << in.rdbuf();
    return loadText(file.stem().string(), ss.str(), file.string(), registry);
}

// Collects the paths before loading anything, so a folder that fails part way through the listing
// loads nothing and gives a single fault. Subfolders are not entered, and the extension must be
// exactly ".json" in lower case.
std::vector<std::string> LayoutLibrary::loadDirectory(const std::filesystem::path& dir,
                                                      const ComponentRegistry& registry) {
    std::error_code ec;
    std::vector<std::filesystem::path> files;
    for (auto it = std::filesystem::directory_iterator(dir, ec);
         !ec && it != std::filesystem::directory_iterator(); it.increment(ec))
        if (it->path().extension() == ".json") files.push_back(it->path());
    if (ec) return {dir.string() + ": cannot read the layout folder: " + ec.message()};
    // Directory order is unspecified; sorting makes the load order and the order of the faults
    // repeatable.
    std::sort(files.begin(), files.end());
    std::vector<std::string> errors;
    for (auto& f : files) {
        // Faults in one file don't stop the others, so the screens that read well are added even
        // when the returned list is not empty.
        auto e = loadFile(f, registry);
        errors.insert(errors.end(), e.begin(), e.end());
    }
    return errors;
}

// Null for a screen that was not loaded. The library keeps ownership, and the pointer holds only
// until that screen is loaded again successfully.
const Layout* LayoutLibrary::find(const std::string& screen) const {
    auto it = layouts_.find(screen);
    return it == layouts_.end() ? nullptr : it->second.get();
}

// The names come out sorted, as the map keeps its keys in order, whatever order they were loaded
// in.
std::vector<std::string> LayoutLibrary::screens() const {
    std::vector<std::string> out;
    for (auto& [k, v] : layouts_) out.push_back(k);
    return out;
}

}  // namespace engine

/*
 * Turns JSON screen descriptions into prototype object trees, and copies such a tree when a screen
 * is built. LayoutLibrary::loadText parses the text, LayoutReader creates the objects and their
 * bare components, and once the name index exists each component's bind() runs twice, to read its
 * settings and then to validate them. A layout with any fault is not stored. Layout::instantiate
 * later clones the prototypes and runs bind() again to resolve references to the copies. The link
 * between both halves is the flat list, parents before children: an index into it must mean the
 * same object in the prototypes and in each copy.
 */
#include "engine/layout.h"

#include <algorithm>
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
    // Copies this object and its subtree, appending each copy to flat before its children.
    // LayoutReader::readObject fills the prototypes' list in that same order, so index 5 there is
    // index 5 here. Changing the order on one side alone would make references point at the wrong
    // objects.
    auto copy = std::make_shared<Object>(engine, name_);
    copy->activeSelf_ = activeSelf_;
    copy->rect_ = rect_;
    copy->tapTarget_ = tapTarget_;
    flat.push_back(copy.get());
    copy->components_.reserve(components_.size());
    for (auto& c : components_) {
        std::unique_ptr<Component> cc(c->clone());
        // The clone belongs to the new object, so its owner pointer is set here; the same goes for
        // parent_ of the cloned children below.
        cc->object_ = copy.get();
        copy->components_.push_back(std::move(cc));
    }
    copy->children_.reserve(children_.size());
    for (auto& ch : children_) {
        auto cch = ch->cloneTree(engine, flat);
        cch->parent_ = copy.get();
        copy->children_.push_back(std::move(cch));
    }
    return copy;
}

namespace {
// Lets a Binder in Resolve mode turn an object index into the freshly built object. Names play no
// part at this stage, so findObject answers as for an unknown name. It keeps a reference to the
// list, which must outlive it and stay filled while binding runs.
class BuiltHost final : public BinderHost {
public:
    explicit BuiltHost(const std::vector<Object*>& objs) : objs_(objs) {}
    int findObject(const std::string&, int& count) const override {
        count = 0;
        return -1;
    }
    const Object* prototype(int) const override { return nullptr; }
    // The index is not range-checked here; it has to lie within the flat list.
    Object* built(int index) const override { return objs_[static_cast<std::size_t>(index)]; }

private:
    const std::vector<Object*>& objs_;
};
}  // namespace

std::vector<std::shared_ptr<Object>> Layout::instantiate(Engine& engine,
                                                         std::vector<Object*>* flat) const {
    // Clones all roots first and binds afterwards, so a component may refer to an object that
    // stands later in the layout than itself.
    std::vector<Object*> built;
    built.reserve(flat_.size());
    std::vector<std::shared_ptr<Object>> roots;
    roots.reserve(roots_.size());
    for (auto& r : roots_) roots.push_back(r->cloneTree(engine, built));
    BuiltHost host(built);
    Binder binder(Binder::Mode::Resolve, host);
    for (Object* o : built)
        for (auto& c : o->components()) c->bind(binder);
    // Moved out only after the last bind(), because the host reads this very vector. The raw
    // pointers stay valid as long as the returned roots keep their objects alive.
    if (flat) *flat = std::move(built);
    return roots;
}

// Gives the flat index of the first object with this name, and in count how many share it, so a
// caller can tell a unique name from an ambiguous one. An unknown name gives -1 and 0.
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
    if (index < 0 || static_cast<std::size_t>(index) >= flat_.size()) return nullptr;
    return flat_[static_cast<std::size_t>(index)];
}

// ---------------------------------------------------------------------------
// Reading layout files
// ---------------------------------------------------------------------------

struct LayoutReader {
    Engine& engine;
    const ComponentRegistry& registry;
    Layout& layout;
    std::vector<std::string>& errors;
    std::vector<Object*>& flat;
    // Component settings objects, in the order of flat's components, for the
    // Read pass that runs once every name is known.
    std::vector<std::pair<Component*, std::pair<const json*, std::string>>> pending;

    void fail(const std::string& path, const std::string& msg) {
        errors.push_back(path + ": " + msg);
    }

    // Reads one object and, by recursion, its children. A fault is recorded and reading goes on,
    // so one load can report many mistakes; even a nameless object is kept for that purpose. Null
    // comes back only when the value is no JSON object, and then nothing has been added to flat.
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
        // Added before the properties are looked at, so the parent precedes its children whatever
        // the order of the keys.
        flat.push_back(obj.get());

        for (auto it = j.begin(); it != j.end(); ++it) {
            const std::string& key = it.key();
            const json& v = it.value();
            const std::string p = path + "/" + key;
            if (key == "name") continue;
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
                    // Zero passes: [10, 20, 0, 0] is accepted, [10, 20, -1, 5] is a fault.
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
                for (std::size_t i = 0; i < v.size(); ++i) {
                    auto child = readObject(v[i], p + "/" + std::to_string(i));
                    if (child) {
                        child->parent_ = obj.get();
                        obj->children_.push_back(std::move(child));
                    }
                }
            } else {
                fail(p, "unknown property \"" + key +
                            "\" (an object has name, active, rect, tapTarget, components, children)");
            }
        }
        return obj;
    }

    // Creates the component and attaches it, but leaves its settings unread, since they may name
    // objects that have not been read yet. Without a known type nothing is attached.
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
        // Taken before the move, as the object owns the component from then on. The entry also
        // points into the parsed document, which therefore has to outlive pending and stay
        // unmodified.
        Component* raw = c.get();
        obj.attach(std::move(c), type);
        pending.push_back({raw, {&j, path}});
    }
};

namespace {
// Converts a zero-based byte offset to a line number counted from 1. Offsets past the end are
// clamped, as when the text breaks off early.
int lineOfByte(std::string_view text, std::size_t byte) {
    byte = std::min(byte, text.size());
    return 1 + static_cast<int>(std::count(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(byte), '\n'));
}

}  // namespace

std::vector<std::string> LayoutLibrary::loadText(const std::string& screen, std::string_view text,
                                                 const std::string& label,
                                                 const ComponentRegistry& registry) {
    std::vector<std::string> errors;
    json doc;
    try {
        doc = json::parse(text);
    } catch (const json::parse_error& e) {
        std::string what = e.what();
        // Drops the library's own prefix with its exception id and position, since the label
        // already carries the line.
        if (auto pos = what.find("syntax error"); pos != std::string::npos) what = what.substr(pos);
        errors.push_back(label + ":" + std::to_string(lineOfByte(text, e.byte > 0 ? e.byte - 1 : 0)) +
                         ": not valid JSON: " + what);
        return errors;
    } catch (const json::exception& e) {
        // A number beyond what a double holds ("1e999") is thrown as out of range.
        std::string what = e.what();
        // Cuts the bracketed exception id, leaving text such as "number overflow parsing '1e999'".
        if (auto pos = what.find("] "); pos != std::string::npos) what = what.substr(pos + 2);
        errors.push_back(label + ": not valid JSON: " + what);
        return errors;
    }

    auto layout = std::make_unique<Layout>();
    layout->screen_ = screen;
    // Faults hold a path within the document only; the label is put in front of them all at the
    // end.
    std::vector<std::string> faults;
    LayoutReader reader{engine_, registry, *layout, faults, layout->flat_, {}};

    // The order of the tests matters: operator[] with a key throws when the document is a list,
    // and this is outside the try block.
    if (!doc.is_object() || !doc.contains("objects") || !doc["objects"].is_array()) {
        errors.push_back(label + ": /: a layout is {\"objects\": [ ... ]}");
        return errors;
    }
    for (auto it = doc.begin(); it != doc.end(); ++it)
        if (it.key() != "objects") faults.push_back("/" + it.key() + ": unknown property");
    const json& objs = doc["objects"];
    for (std::size_t i = 0; i < objs.size(); ++i) {
        auto o = reader.readObject(objs[i], "/objects/" + std::to_string(i));
        if (o) layout->roots_.push_back(std::move(o));
    }
    // Each name maps to its first index and its count. Objects A, B, A give A (0, 2) and B (1, 1):
    // the third finds a count of 1, so it raises it to 2 and leaves the index alone.
    for (std::size_t i = 0; i < layout->flat_.size(); ++i) {
        auto& entry = layout->names_[layout->flat_[i]->name()];
        if (entry.second++ == 0) entry.first = static_cast<int>(i);
    }
    // Settings and references, now that every name is known.
    for (auto& [comp, src] : reader.pending) {
        Binder b(Binder::Mode::Read, *layout, src.first, src.second, &faults);
        comp->bind(b);
        const auto& used = b.consumed();
        // A key that bind() did not consume is a fault, which catches misspellings: "fontsize" on
        // a component that asks for "fontSize" is reported. The two skipped keys were handled in
        // readComponent.
        for (auto it = src.first->begin(); it != src.first->end(); ++it) {
            const std::string& k = it.key();
            if (k == "type" || k == "enabled") continue;
            if (std::find(used.begin(), used.end(), k) == used.end())
                faults.push_back(src.second + "/" + k + ": unknown setting for " + comp->typeName());
        }
    }
    // A separate loop, so that by the time anything is validated all components hold their
    // settings, including those further down the layout.
    for (auto& [comp, src] : reader.pending) {
        Binder b(Binder::Mode::Validate, *layout, nullptr, src.second, &faults);
        comp->bind(b);
    }
    for (auto& f : faults) errors.push_back(label + ": " + f);
    // On any fault the layout previously stored for this screen stays in use. Storing a new one
    // destroys the old, so the engine is told at once to drop its pointer to it and its spare
    // copy.
    if (errors.empty()) {
        layouts_[screen] = std::move(layout);
        engine_.layoutsChanged();
    }
    return errors;
}

std::vector<std::string> LayoutLibrary::loadFile(const std::filesystem::path& file,
                                                 const ComponentRegistry& registry) {
    // Binary mode keeps the bytes as they are in the file. The file name without extension becomes
    // the screen name, so "title.json" defines the screen "title".
    std::ifstream in(file, std::ios::binary);
    if (!in) return {file.string() + ":1: cannot read the file"};
    std::stringstream ss;
    ss << in.rdbuf();
    return loadText(file.stem().string(), ss.str(), file.string(), registry);
}

std::vector<std::string> LayoutLibrary::loadDirectory(const std::filesystem::path& dir,
                                                      const ComponentRegistry& registry) {
    std::error_code ec;
    std::vector<std::filesystem::path> files;
    // Uses the error-code forms, so an unreadable folder ends the loop and is reported below
    // instead of throwing. Subfolders are not entered, and the extension must match exactly.
    for (auto it = std::filesystem::directory_iterator(dir, ec);
         !ec && it != std::filesystem::directory_iterator(); it.increment(ec))
        if (it->path().extension() == ".json") files.push_back(it->path());
    if (ec) return {dir.string() + ": cannot read the layout folder: " + ec.message()};
    // Directory order is unspecified; sorting makes the errors come out in the same order on each
    // run.
    std::sort(files.begin(), files.end());
    std::vector<std::string> errors;
    // A faulty file does not stop the others: those without faults are stored even when the
    // returned list is not empty.
    for (auto& f : files) {
        auto e = loadFile(f, registry);
        errors.insert(errors.end(), e.begin(), e.end());
    }
    return errors;
}

// Null when no layout is stored under that name. The library keeps ownership, and the pointer ends
// with the next successful load of the same screen.
const Layout* LayoutLibrary::find(const std::string& screen) const {
    auto it = layouts_.find(screen);
    return it == layouts_.end() ? nullptr : it->second.get();
}

std::vector<std::string> LayoutLibrary::screens() const {
    std::vector<std::string> out;
    for (auto& [k, v] : layouts_) out.push_back(k);
    return out;
}

}  // namespace engine

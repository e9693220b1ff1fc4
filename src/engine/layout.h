#pragma once
// Screen layouts: one JSON file per screen, data/layouts/<Screen>.json.
//
//   {"objects": [
//     {"name": "qLabel", "active": true, "rect": [x, y, w, h], "tapTarget": false,
//      "components": [{"type": "Label", "fontSize": 44, ...},
//                     {"type": "TextFader", "enabled": true, ...}],
//      "children": [ ... ]}]}
//
// A layout is read and checked once, into a tree of prototype objects whose
// components are configured; building a screen clones that tree and points
// its references at the new objects, so a load does no parsing.
// Faults are reported as "FILE: /json/path: what is wrong" (or FILE:LINE for
// JSON syntax errors), every fault of a file in one pass.

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/binder.h"
#include "engine/object.h"

namespace engine {

class ComponentRegistry;
class Engine;

class Layout final : public BinderHost {
public:
    const std::string& screen() const { return screen_; }

    // A fresh copy of the screen's objects (not yet in the scene), with every
    // reference resolved. `flat`, if given, receives every object of the copy
    // in layout order (parents before children).
    std::vector<std::shared_ptr<Object>> instantiate(Engine& engine,
                                                     std::vector<Object*>* flat = nullptr) const;

    // Every object of the layout as read, parents before children.
    const std::vector<Object*>& objects() const { return flat_; }

    int findObject(const std::string& name, int& count) const override;
    const Object* prototype(int index) const override;
    Object* built(int) const override { return nullptr; }

private:
    friend class LayoutLibrary;
    std::string screen_;
    std::vector<std::shared_ptr<Object>> roots_;
    std::vector<Object*> flat_;  // every object, parents before children
    std::map<std::string, std::pair<int, int>> names_;  // name -> (first index, count)
};

class LayoutLibrary {
public:
    explicit LayoutLibrary(Engine& engine) : engine_(engine) {}

    // Reads every *.json in the folder (sorted by name). Returns the faults;
    // a file with faults is not added.
    std::vector<std::string> loadDirectory(const std::filesystem::path& dir,
                                           const ComponentRegistry& registry);
    std::vector<std::string> loadFile(const std::filesystem::path& file,
                                      const ComponentRegistry& registry);
    // `label` names the source in messages.
    std::vector<std::string> loadText(const std::string& screen, std::string_view json,
                                      const std::string& label,
                                      const ComponentRegistry& registry);

    const Layout* find(const std::string& screen) const;
    std::vector<std::string> screens() const;

private:
    Engine& engine_;
    std::map<std::string, std::unique_ptr<Layout>> layouts_;
};

}  // namespace engine

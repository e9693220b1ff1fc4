#pragma once
// Maps the component type names used in layouts to component classes.

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "engine/component.h"

namespace engine {

class ComponentRegistry {
public:
    // Components of the type are made as T(deps...): each is given the same
    // objects (the game's state), which must outlive every component made.
    template <typename T, typename... Deps>
    void add(const std::string& typeName, Deps&... deps) {
        factories_[typeName] = [&deps...] { return std::unique_ptr<Component>(new T(deps...)); };
    }
    bool has(const std::string& typeName) const { return factories_.count(typeName) > 0; }
    // A fresh, unconfigured component, or nullptr for an unknown type.
    std::unique_ptr<Component> create(const std::string& typeName) const;

    // A number a layout's repeated object names with "repeat": {"per": name}
    // (the game's "day": how many days the story has), asked for when a
    // layout is read; none while it is not known.
    void setCount(const std::string& name, std::function<std::optional<int>()> count) {
        counts_[name] = std::move(count);
    }
    bool hasCount(const std::string& name) const { return counts_.count(name) > 0; }
    std::optional<int> count(const std::string& name) const {
        auto it = counts_.find(name);
        return it == counts_.end() ? std::nullopt : it->second();
    }

private:
    std::map<std::string, std::function<std::optional<int>()>> counts_;
    std::map<std::string, std::function<std::unique_ptr<Component>()>> factories_;
};

}  // namespace engine

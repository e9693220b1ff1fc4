#pragma once
// Maps the component type names used in layouts to component classes.

#include <functional>
#include <map>
#include <memory>
#include <string>

#include "engine/component.h"

namespace engine {

class ComponentRegistry {
public:
    template <typename T>
    void add(const std::string& typeName) {
        factories_[typeName] = [] { return std::unique_ptr<Component>(new T()); };
    }
    bool has(const std::string& typeName) const { return factories_.count(typeName) > 0; }
    // A fresh, unconfigured component, or nullptr for an unknown type.
    std::unique_ptr<Component> create(const std::string& typeName) const;

private:
    std::map<std::string, std::function<std::unique_ptr<Component>()>> factories_;
};

}  // namespace engine

/*
 * Builds components through the factory stored under a type name, and records that name on each.
 */
#include "engine/component_registry.h"

namespace engine {

std::unique_ptr<Component> ComponentRegistry::create(const std::string& typeName) const {
    auto it = factories_.find(typeName);
    if (it == factories_.end()) return nullptr;
    auto c = it->second();
    c->typeName_ = typeName;
    return c;
}

}  // namespace engine

#include "engine/progress_store.h"

namespace engine {

std::int32_t MemoryProgressStore::getInt(const std::string& key, std::int32_t defaultValue) const {
    auto it = values_.find(key);
    return it == values_.end() ? defaultValue : it->second;
}

void MemoryProgressStore::setInt(const std::string& key, std::int32_t value) {
    values_[key] = value;
}

}  // namespace engine

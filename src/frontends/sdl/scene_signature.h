#pragma once
// What the picture of a frame depends on, so that a frame that would look
// like the last one is neither drawn nor presented: per object in drawing
// order its identity, whether it is active, its rectangle with the offsets,
// the revisions of its picture, label and slider and whether they are
// enabled; besides, whether any tween runs and the layers' revisions.

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/engine.h"

namespace frontends::sdl {

class SceneSignature {
public:
    // Records the scene as it is now; true when it differs from the last
    // record (always true the first time and after invalidate()).
    bool update(engine::Engine& engine, std::uint64_t layersRevision = 0);
    void invalidate() { valid_ = false; }

private:
    struct Entry {
        std::weak_ptr<const engine::Object> object;  // expires when it is destroyed
        const engine::Object* raw = nullptr;
        engine::Rect rect;
        std::uint64_t image = 0, label = 0, slider = 0;
        std::uint8_t flags = 0;
        bool operator==(const Entry& o) const;
    };

    std::vector<Entry> last_;
    std::vector<Entry> now_;
    std::uint64_t layers_ = 0;
    bool valid_ = false;
};

}  // namespace frontends::sdl

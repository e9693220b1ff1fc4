#pragma once
// Something drawn over the whole scene, after the kept objects: the ads'
// banner strip and interstitial panel hook in here.

#include <cstdint>
#include <optional>

#include "engine/object.h"

namespace frontends::sdl {

class CanvasRenderer;

class CanvasLayer {
public:
    virtual ~CanvasLayer() = default;
    // Changes whenever the layer would draw differently, so that an unchanged
    // picture is not drawn again.
    virtual std::uint64_t revision() const = 0;
    virtual void draw(CanvasRenderer& canvas) = 0;
    // The canvas area it draws in now (nullopt: nothing); all of the canvas
    // unless a layer knows better.
    virtual std::optional<engine::Rect> area() const { return engine::Rect{0, 0, 1080, 1920}; }
    // A tap at a canvas point, offered to the layers (front-most first) before
    // the scene; true when the layer took it.
    virtual bool takeTap(float /*x*/, float /*y*/) { return false; }
    // While true the scene gets no keys (a full-screen panel is up).
    virtual bool coversScene() const { return false; }
};

}  // namespace frontends::sdl

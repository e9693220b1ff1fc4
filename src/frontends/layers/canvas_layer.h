#pragma once
// Something drawn over the whole scene, after the kept objects: the ads'
// banner strip and interstitial panel hook in here. Shared by the front-ends
// and free of SDL: a layer draws on a LayerCanvas, which each front-end's
// renderer provides.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/engine.h"
#include "engine/label.h"
#include "engine/object.h"

namespace frontends {

// What a layer may draw with, in canvas units.
class LayerCanvas {
public:
    virtual ~LayerCanvas() = default;
    virtual void fillRect(const engine::Rect& rect, const engine::Color& color) = 0;
    // A four-cornered shape (a stroke of a drawn mark), corners in order.
    virtual void fillQuad(const std::array<engine::Vec2, 4>& corners, const engine::Color& color) = 0;
    // Text in the labels' font, broken by the Japanese rules to the width.
    virtual void drawText(std::u16string_view text, const engine::Rect& rect, float fontSize,
                          engine::Label::Align align, const engine::Color& color) = 0;
};

// A control a layer draws and a tap reaches (the interstitial's close
// control), for a front-end's accessibility layer.
struct LayerControl {
    std::string name;   // the name a tap on it is traced with
    std::string label;  // what a screen reader says for it
    engine::Rect rect;  // canvas units
};

class CanvasLayer {
public:
    virtual ~CanvasLayer() = default;
    // Changes whenever the layer would draw differently, so that an unchanged
    // picture is not drawn again.
    virtual std::uint64_t revision() const = 0;
    virtual void draw(LayerCanvas& canvas) = 0;
    // The canvas area it draws in now (nullopt: nothing); all of the canvas
    // unless a layer knows better.
    virtual std::optional<engine::Rect> area() const { return engine::Rect{0, 0, 1080, 1920}; }
    // A tap at a canvas point, offered to the layers (front-most first) before
    // the scene; true when the layer took it.
    virtual bool takeTap(float /*x*/, float /*y*/) { return false; }
    // What the trace names as the target of a tap the layer took.
    virtual std::string_view name() const { return "layer"; }
    // While true the scene gets no keys (a full-screen panel is up), and its
    // controls are out of reach.
    virtual bool coversScene() const { return false; }
    // The controls it shows now, front-most first.
    virtual std::vector<LayerControl> controls() const { return {}; }
};

// Delivers a tap at a canvas point as every front-end does: to the layers,
// front-most (last) first, and when none takes it to the scene. A tap a layer
// takes is traced like one the scene receives, the layer named as its target.
void deliverTap(engine::Engine& engine, const std::vector<CanvasLayer*>& layers, float x, float y,
                std::string_view aimedAt = {});

}  // namespace frontends

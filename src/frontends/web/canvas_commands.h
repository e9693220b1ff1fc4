#pragma once
// The draw list (frontends/drawing/draw_list.h) as drawing commands for the
// page's Canvas2D, in canvas pixels of the page (device pixels), placed as
// the window places them. Each frame sends only what brings the canvas from
// the last picture to this one: nothing when nothing changed; when a few
// things changed, their rectangle drawn again (clipped), with only the items
// that reach into it: a revealing line sends the letter or two whose alpha
// changed, not the line.
//
// Commands (floats):
//   kClear w h
//   kFill x y w h r g b a
//   kPicture id x y w h r g b a
//   kText pixelSize r g b n, then n times: codePoint x y alpha   (x, y: top-left of the letter cell)
//   kClip x y w h, kUnclip     (a clip also blacks its rectangle first)
//   kQuad x0 y0 x1 y1 x2 y2 x3 y3 r g b a   (a four-cornered shape, corners in order)

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "frontends/drawing/draw_list.h"
#include "frontends/drawing/letterbox.h"
#include "frontends/layers/canvas_layer.h"

namespace frontends::web {

enum DrawCommand : int { kClear = 1, kFill, kPicture, kText, kClip, kUnclip, kQuad };

class CanvasCommands {
public:
    // `advance` gives a letter's advance at a pixel size, `fontHeight` the
    // font's height (ascent and descent) at one; `pictureId` numbers a
    // picture name.
    CanvasCommands(std::function<float(char32_t, int)> advance, std::function<float(int)> fontHeight,
                   std::function<int(const std::string&)> pictureId);
    ~CanvasCommands();

    void setOutput(const frontends::Letterbox& box, int pixelW, int pixelH);
    const frontends::Letterbox& box() const { return box_; }
    // The next update() sends everything.
    void invalidate() { valid_ = false; }
    // The font changed (the page's whole font has come): every text is laid
    // out again and everything sent at the next update().
    void fontChanged() {
        list_.fontChanged();
        valid_ = false;
    }

    // Walks the scene and the layers (the last front-most) into the draw
    // list; returns what must be drawn to bring the canvas from the last
    // picture to this one (empty: nothing changed).
    const std::vector<float>& update(const engine::Engine& engine,
                                     const std::vector<CanvasLayer*>& layers = {});

    // The letters of a label as laid out (canvas units, relative to its
    // rectangle of `width` x `height`), by the window's rules.
    const std::vector<frontends::PlacedLetter>& layoutOf(const engine::Label& label, float width,
                                                         float height);
    const DrawList& list() const { return list_; }

private:
    class Metrics;
    using Box = std::array<float, 4>;  // x0 y0 x1 y1, output pixels

    // The output pixels a letter of a run may touch: its cell and a quarter
    // of a letter around it.
    Box letterBox(const TextRun& run, const PlacedLetter& l, const engine::Rect& rect);
    // What the drawn items of a group reach.
    Box bounds(const DrawFrame& frame, std::size_t group);
    void emitItems(const DrawFrame& frame, const DrawGroup& g, const Box* clip);
    void emitLetters(const TextRun& run, const engine::Rect& rect, const Box* clip);
    void emitFull();
    void emitDamage(const Box& rect);

    std::function<float(char32_t, int)> advance_;
    std::function<float(int)> fontHeight_;
    std::function<int(const std::string&)> pictureId_;
    std::unique_ptr<Metrics> metrics_;
    DrawList list_;
    frontends::Letterbox box_;
    int pixelW_ = 0, pixelH_ = 0;
    bool valid_ = false;
    std::vector<float> out_;
};

}  // namespace frontends::web

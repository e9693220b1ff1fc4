#pragma once
// The scene as a list of drawing commands for the page's Canvas2D, in canvas
// pixels of the page (device pixels), in the engine's drawing order: every
// active object's picture (or flat rectangle), slider and label, as the
// window draws them. Text is laid out by the window's own layout code with
// the font's advances at the canvas size, so lines break alike everywhere.
//
// The layers over the scene (the ads' banner and panel) follow the objects,
// drawn by their own code on this list as on the window's renderer.
//
// Each frame the list is built anew and compared with the one last drawn,
// object by object and layer by layer: nothing is sent when nothing changed,
// and when only some changed, only their rectangles are drawn again (clipped).
//
// Commands (floats):
//   kClear w h
//   kFill x y w h r g b a
//   kPicture id x y w h r g b a
//   kText pixelSize r g b n, then n times: codePoint x y alpha   (x, y: top-left of the letter cell)
//   kClip x y w h, kUnclip     (a clip also blacks its rectangle first)
//   kQuad x0 y0 x1 y1 x2 y2 x3 y3 r g b a   (a four-cornered shape, corners in order)

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/engine.h"
#include "frontends/layers/canvas_layer.h"
#include "frontends/drawing/letter_visibility.h"
#include "frontends/drawing/letterbox.h"
#include "frontends/drawing/text_layout.h"

namespace frontends::web {

enum DrawCommand : int { kClear = 1, kFill, kPicture, kText, kClip, kUnclip, kQuad };

class DrawList {
public:
    // `advance` gives a letter's advance at a pixel size, `fontHeight` the
    // font's height (ascent and descent) at one; `pictureId` numbers a
    // picture name.
    DrawList(std::function<float(char32_t, int)> advance, std::function<float(int)> fontHeight,
             std::function<int(const std::string&)> pictureId);

    void setOutput(const frontends::Letterbox& box, int pixelW, int pixelH);
    const frontends::Letterbox& box() const { return box_; }
    // The next update() sends everything.
    void invalidate() { valid_ = false; }
    // The font changed (the page's whole font has come): every text is laid
    // out again and everything sent at the next update().
    void fontChanged() {
        layouts_.clear();
        layersDrawn_.clear();
        valid_ = false;
    }

    // Builds the scene's commands, then the layers' over them (in order, the
    // last front-most); returns what must be drawn to bring the canvas from
    // the last picture to this one (empty: nothing changed).
    const std::vector<float>& update(const engine::Engine& engine,
                                     const std::vector<CanvasLayer*>& layers = {});

    // The letters of a label as laid out (canvas units, relative to its
    // rectangle of `width` x `height`), by the window's rules: phrases kept
    // whole where the label asks, its lines centred in its height.
    const std::vector<frontends::PlacedLetter>& layoutOf(const engine::Label& label, float width,
                                                   float height);

private:
    struct Group {
        std::size_t begin = 0, end = 0;  // in commands_
        float x0 = 0, y0 = 0, x1 = 0, y1 = 0;  // reach in output pixels
    };
    struct CachedLayout {
        std::u16string text;
        frontends::TextStyle style;
        std::vector<frontends::PlacedLetter> letters;
        bool used = false;
    };

    // What a layer draws with: its shapes and text become commands of its group.
    class LayerPen;

    void build(const engine::Engine& engine, const std::vector<CanvasLayer*>& layers);
    void addObject(const engine::Object& o);
    void addFill(const engine::Rect& canvasRect, const engine::Color& c, Group& g);
    void addQuad(const std::array<engine::Vec2, 4>& corners, const engine::Color& c, Group& g);
    void addLabel(const engine::Object& o, const engine::Label& label, const engine::Rect& rect,
                  Group& g);
    // A layer's text, laid out as the window lays out a layer's text (kept
    // in `layouts`).
    void addText(std::u16string_view text, const engine::Rect& rect, float fontSize,
                 engine::Label::Align align, const engine::Color& color, Group& g,
                 std::vector<CachedLayout>& layouts);
    void addLetters(const std::vector<frontends::PlacedLetter>& letters, const engine::Rect& rect,
                    float fontSize, const engine::Color& color,
                    const frontends::LetterVisibility& visibility, Group& g);
    bool sameGroup(const Group& a, const std::vector<float>& aCmds, const Group& b,
                   const std::vector<float>& bCmds) const;
    void emitFull();
    void emitDamage(const std::vector<std::array<float, 4>>& rects);

    std::function<float(char32_t, int)> advance_;
    std::function<float(int)> fontHeight_;
    std::function<int(const std::string&)> pictureId_;
    frontends::Letterbox box_;
    int pixelW_ = 0, pixelH_ = 0;
    bool valid_ = false;
    std::vector<float> commands_, lastCommands_;
    std::vector<Group> groups_, lastGroups_;
    std::vector<float> out_;
    std::unordered_map<const engine::Label*, CachedLayout> layouts_;
    // What each layer drew last, kept while its revision stands, and its
    // texts as laid out (a few at most).
    struct LayerDrawn {
        const CanvasLayer* layer = nullptr;
        std::uint64_t revision = 0;
        std::vector<float> commands;
        Group bounds;  // begin, end unused
        std::vector<CachedLayout> layouts;
    };
    std::vector<LayerDrawn> layersDrawn_;
};

}  // namespace frontends::web

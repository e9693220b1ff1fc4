#pragma once
// Draws the scene onto an SDL renderer: every active object in the engine's
// drawing order (pictures with their material colour, labels, sliders;
// buttons draw nothing of their own), kept objects after the screen's, then
// the layers. Colours are clamped to 0..1, so an alpha below 0 draws nothing
// and one above 1 draws opaque.
//
// Text is laid out in canvas units and rendered from a glyph atlas at the
// output's own pixel size, so it stays sharp at any window size.

#include <SDL.h>

#include <array>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/engine.h"
#include "engine/label.h"
#include "engine/slider.h"
#include "frontends/layers/canvas_layer.h"
#include "frontends/sdl/font_file.h"
#include "frontends/sdl/frame_damage.h"
#include "frontends/sdl/glyph_atlas.h"
#include "frontends/drawing/letter_visibility.h"
#include "frontends/drawing/letterbox.h"
#include "frontends/sdl/picture_cache.h"
#include "frontends/drawing/text_layout.h"

namespace frontends::sdl {

class CanvasRenderer final : public LayerCanvas {
public:
    CanvasRenderer(SDL_Renderer* renderer, FontFile font, std::filesystem::path assets);
    ~CanvasRenderer();
    CanvasRenderer(const CanvasRenderer&) = delete;
    CanvasRenderer& operator=(const CanvasRenderer&) = delete;

    // Clears the output (the bars are black) and draws the canvas into `box`.
    void draw(const engine::Engine& engine, const Letterbox& box,
              const std::vector<CanvasLayer*>& layers = {});

    // Where the scene about to be drawn differs from the one last compared
    // (see FrameDamage); records it for the next call.
    Damage damage(const engine::Engine& engine, const Letterbox& box,
                  const std::vector<CanvasLayer*>& layers);
    // Draws the scene just compared anew inside the damaged rectangles only,
    // leaving every other pixel of the output as it was.
    void drawDamage(const Damage& damage, const Letterbox& box,
                    const std::vector<CanvasLayer*>& layers);

    // For layers, in canvas units, during draw().
    void fillRect(const engine::Rect& rect, const engine::Color& color) override;
    void drawPicture(const std::string& picture, const engine::Rect& rect,
                     const engine::Color& color);
    // A four-cornered shape (a stroke of a drawn mark), corners in order.
    void fillQuad(const std::array<engine::Vec2, 4>& corners, const engine::Color& color) override;
    // Text in the labels' font, broken by the Japanese rules to the width.
    void drawText(std::u16string_view text, const engine::Rect& rect, float fontSize,
                  engine::Label::Align align, const engine::Color& color) override;

    // The letters of a label as they are laid out (canvas units, relative to
    // its rectangle).
    const std::vector<PlacedLetter>& layoutOf(const engine::Label& label, float width, float height);

    // Drops the glyph textures of sizes no longer in use (after a resize).
    void dropUnusedAtlases();

    // While watched, damage() also tells whether the scene, apart from the
    // line being revealed, looks as it did at the last call: no fade, no
    // picture or layer changing (a pass over the scene per frame, so only
    // on request).
    void watchSteadiness(bool on) { watchSteady_ = on; }
    bool steady() const { return steady_; }

private:
    struct CachedLayout {
        std::u16string text;
        TextStyle style;
        std::vector<PlacedLetter> letters;
        bool used = false;
        // The letters' boxes in output pixels, for the rectangle and the
        // letterbox they were worked out for.
        std::vector<LetterBox> boxes;
        std::array<float, 6> boxesFor{};
        bool boxesValid = false;
    };

    void collectDrawList(const engine::Engine& engine);
    // Reads the pictures of the draw list from `first` on that are not at
    // hand yet, side by side.
    void preparePictures(std::size_t first);
    // Blacks the bars around the canvas, and the canvas unless a picture
    // about to be drawn covers it.
    void clearAround(const SDL_Rect& canvas, bool canvasCovered);
    void drawObject(engine::Object& o);
    bool coversCanvas(const engine::Object& o);
    // Whether its picture is drawn opaque over the whole canvas rectangle
    // (its own pixels may still let through what is under it).
    static bool spansCanvas(const engine::Object& o);
    // Whether the object's picture hides every pixel of `area`.
    bool covers(const engine::Object& o, const SDL_Rect& area);
    void letterBoxes(const engine::Label& label, const engine::Rect& rect,
                     std::vector<LetterBox>& out);
    // The draw-list position of the label whose line is being revealed (the
    // front-most), or `first` when none is.
    std::size_t revealingLabel(std::size_t first) const;
    // Copies the objects [first, end) from the cached picture of them, drawn
    // anew when any of them changed; false when no cache can be used.
    bool drawUnderFromCache(std::size_t first, std::size_t end, const SDL_Rect& clip);
    // Mixes into `key` everything that decides how the objects [first, end)
    // of the draw list look.
    std::uint64_t lookOf(std::size_t first, std::size_t end, std::uint64_t key) const;
    void drawLabel(const engine::Object& o, const engine::Label& label, const engine::Rect& rect);
    void drawLetters(const std::vector<PlacedLetter>& letters, const engine::Rect& rect,
                     float fontSize, const engine::Color& color, const LetterVisibility& visibility);
    void drawSlider(const engine::Slider& slider, const engine::Rect& rect);
    GlyphAtlas& atlas(int pixelSize);

    SDL_Renderer* renderer_;
    // A renderer that draws on the CPU gets its pictures at their drawn size.
    bool scalesPictures_ = false;
    std::shared_ptr<FontFace> font_;
    PictureCache pictures_;
    std::vector<engine::Object*> drawList_;
    SDL_Texture* cache_ = nullptr;
    int cacheW_ = 0, cacheH_ = 0;
    std::uint64_t cacheKey_ = 0;
    bool cacheValid_ = false;
    // The look under the line in the last frame that drew it straight: the
    // cache is made only for a look that stays for a second frame.
    std::uint64_t lastUnder_ = 0;
    Letterbox box_;
    std::map<int, std::unique_ptr<GlyphAtlas>> atlases_;
    std::map<int, bool> atlasUsed_;
    std::unordered_map<const engine::Label*, CachedLayout> layouts_;
    std::vector<SDL_Vertex> vertices_;
    std::vector<int> indices_;
    std::vector<char32_t> codePoints_;
    std::vector<PictureCache::Want> wants_;
    FrameDamage damage_;
    std::vector<LayerState> layerStates_;
    const SDL_Rect* clip_ = nullptr;  // drawing only inside it (damage)
    bool watchSteady_ = false;
    bool steady_ = false;
    bool lookValid_ = false;
    std::uint64_t lastLook_ = 0;
};

}  // namespace frontends::sdl

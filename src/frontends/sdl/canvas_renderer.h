#pragma once
// Draws the scene onto an SDL renderer: the draw list walked from it
// (frontends/drawing/draw_list.h: every active object's picture with its
// material colour, slider and label in the engine's drawing order, then the
// layers) replayed, whole or inside the rectangles that changed.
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
#include <vector>

#include "engine/engine.h"
#include "engine/label.h"
#include "frontends/drawing/draw_list.h"
#include "frontends/layers/canvas_layer.h"
#include "frontends/sdl/font_file.h"
#include "frontends/sdl/frame_damage.h"
#include "frontends/sdl/glyph_atlas.h"
#include "frontends/drawing/letterbox.h"
#include "frontends/sdl/picture_cache.h"
#include "frontends/drawing/text_layout.h"

namespace frontends::sdl {

class CanvasRenderer final {
public:
    CanvasRenderer(SDL_Renderer* renderer, FontFile font, std::filesystem::path assets);
    ~CanvasRenderer();
    CanvasRenderer(const CanvasRenderer&) = delete;
    CanvasRenderer& operator=(const CanvasRenderer&) = delete;
    // Pictures read ahead of the first frame (PicturesAhead), taken when it draws.
    void expectPictures(std::function<PicturesRead()> take) { pictures_.expect(std::move(take)); }

    // Walks the scene into the draw list (once a frame): what the calls
    // below draw.
    void update(const engine::Engine& engine, const std::vector<CanvasLayer*>& layers = {});
    // Where the list just walked differs from the one before on this
    // output (see FrameDamage).
    Damage damage(const Letterbox& box);
    // Clears the output (the bars are black) and draws the list just walked
    // into `box`.
    void draw(const Letterbox& box);
    // Draws the list just walked anew inside the damaged rectangles only,
    // leaving every other pixel of the output as it was.
    void drawDamage(const Damage& damage, const Letterbox& box);
    // Walks the scene and draws it whole (screenshots).
    void draw(const engine::Engine& engine, const Letterbox& box,
              const std::vector<CanvasLayer*>& layers = {}) {
        update(engine, layers);
        draw(box);
    }

    // The letters of a label as they are laid out (canvas units, relative to
    // its rectangle).
    const std::vector<PlacedLetter>& layoutOf(const engine::Label& label, float width, float height);

    // Drops the glyph textures of sizes no longer in use (after a resize).
    void dropUnusedAtlases();

    // While watched, steady() tells whether the scene of the last walk,
    // apart from the line being revealed, looks as it did at the walk
    // before: no fade, no picture or layer changing.
    void watchSteadiness(bool on) { watchSteady_ = on; }
    bool steady() const { return watchSteady_ && list_.steadyApartFromReveal(); }

private:
    class Metrics;

    // Reads the pictures of the groups from `first` on that are not at
    // hand yet, side by side (their letters' glyphs rendered meanwhile).
    void preparePictures(std::size_t first);
    // Blacks the bars around the canvas, and the canvas unless a picture
    // about to be drawn covers it.
    void clearAround(const SDL_Rect& canvas, bool canvasCovered);
    void drawGroup(const DrawGroup& g);
    bool coversCanvas(const DrawGroup& g);
    // Whether its picture is drawn opaque over the whole canvas rectangle
    // (its own pixels may still let through what is under it).
    bool spansCanvas(const DrawGroup& g) const;
    // Whether the group's picture hides every pixel of `area`.
    bool covers(const DrawGroup& g, const SDL_Rect& area);
    // The pixels a letter of a run may touch, on this output.
    SDL_Rect letterBox(const TextRun& run, const PlacedLetter& l, const engine::Rect& rect);
    void letterBoxes(const DrawFrame& frame, std::size_t run, const engine::Rect& rect,
                     const std::vector<std::uint32_t>* only, std::vector<SDL_Rect>& out);
    // The position of the group whose line is being revealed (the
    // front-most), or `first` when none is.
    std::size_t revealingGroup(std::size_t first) const;
    // Copies the groups [first, end) from the cached picture of them, drawn
    // anew when any of them changed; false when no cache can be used.
    bool drawUnderFromCache(std::size_t first, std::size_t end, const SDL_Rect& clip);
    // Mixes into `key` everything that decides how the groups [first, end) look.
    std::uint64_t lookOf(std::size_t first, std::size_t end, std::uint64_t key) const;
    void fillRect(const engine::Rect& rect, const DrawnColour& colour);
    void drawPicture(const std::string& picture, const engine::Rect& rect, const DrawnColour& colour);
    void fillQuad(const std::array<engine::Vec2, 4>& corners, const DrawnColour& colour);
    void drawLetters(const TextRun& run, const engine::Rect& rect);
    GlyphAtlas& atlas(int pixelSize);

    SDL_Renderer* renderer_;
    // A renderer that draws on the CPU gets its pictures at their drawn size.
    bool scalesPictures_ = false;
    std::shared_ptr<FontFace> font_;
    std::unique_ptr<Metrics> metrics_;
    PictureCache pictures_;
    DrawList list_;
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
    std::vector<SDL_Vertex> vertices_;
    std::vector<int> indices_;
    std::vector<char32_t> codePoints_;
    std::vector<PictureCache::Want> wants_;
    FrameDamage damage_;
    const SDL_Rect* clip_ = nullptr;  // drawing only inside it (damage)
    bool watchSteady_ = false;
};

}  // namespace frontends::sdl

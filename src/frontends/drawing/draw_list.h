#pragma once
// The scene walked once a frame into what every front-end draws: per active
// object, in the engine's drawing order (kept objects after the screen's), a
// group of items (its picture or flat rectangle, its slider's track and
// fill, its label's letters), then one group per layer over the scene (the
// ads' banner and panel), recorded from what the layer draws. Everything is
// in canvas units and drawn colours (clamped to 0..1, in 8 bits), so a
// renderer only places the items on its output: the window's SDL renderer
// and the browser's canvas replay the same list.
//
// A label's text is laid out once per change of its text or style; each
// frame reads only the drawn alpha of its letters (the reveal's). A layer is
// recorded again only when its revision changes.
//
// Each update also says what changed since the last one: groups that came,
// went or look otherwise, and, for a group that looks as it did but for its
// letters, which letters' alpha changed (a line being revealed), so that a
// renderer draws again only there.

#include <array>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/engine.h"
#include "engine/label.h"
#include "frontends/drawing/text_layout.h"
#include "frontends/layers/canvas_layer.h"

namespace frontends {

// A colour as drawn: each channel clamped to 0..1 (NaN as 0) in 8 bits.
struct DrawnColour {
    std::uint8_t r = 0, g = 0, b = 0, a = 0;
    bool operator==(const DrawnColour&) const = default;
};

float clamp01(float v);
std::uint8_t drawnByte(float v);
DrawnColour drawnColour(const engine::Color& c);
// Whether a letter leaves ink (spaces do not).
bool showsInk(char32_t codePoint);

// The labels' font as text is measured for layout.
class FontMetrics {
public:
    virtual ~FontMetrics() = default;
    // A letter's advance at a pixel size, in pixels.
    virtual float advance(char32_t codePoint, int pixelSize) = 0;
    // The font's height (ascent and descent) at a pixel size.
    virtual float height(int pixelSize) = 0;
};

// A text laid out once: the same object for as long as its text and style stand.
struct TextLayout {
    std::vector<PlacedLetter> letters;  // canvas units, relative to the text's rectangle
    std::uint64_t serial = 0;           // unique to this layout
};

struct TextRun {
    std::shared_ptr<const TextLayout> layout;
    float fontSize = 0;
    DrawnColour colour;               // the alpha is per letter, below
    std::vector<std::uint8_t> alpha;  // per placed letter, drawn (0: not drawn, as a letter without ink)
};

struct DrawItem {
    enum class Kind : std::uint8_t { Fill, Picture, Text, Quad };
    Kind kind = Kind::Fill;
    DrawnColour colour;
    engine::Rect rect{};                     // Fill, Picture; Text: where its letters are placed
    std::array<engine::Vec2, 4> corners{};  // Quad, in order
    std::string picture;                     // Picture: its name (empty: a flat rectangle)
    std::size_t run = 0;                     // Text: in DrawFrame::runs
};

struct DrawGroup {
    static constexpr std::size_t kNone = std::numeric_limits<std::size_t>::max();
    // What it is drawn for: an object (told apart from a later one at its
    // address by `object`) or a layer.
    const void* source = nullptr;
    std::weak_ptr<const engine::Object> object;
    bool layer = false;
    engine::Rect rect{};  // the object's world rectangle; a layer's area
    bool hasRect = true;  // false for a layer that draws nothing now
    std::size_t begin = 0, end = 0;  // its items
    std::size_t image = kNone;       // the item its picture made, if it has one
    std::size_t run = kNone;         // an object's label's run, if it has one
    bool revealing = false;          // its line is being revealed letter by letter
    // Everything that decides how it looks, but for its letters' alpha; and that alpha.
    std::uint64_t look = 0, alphaLook = 0;
    // The same number for as long as the group is matched from frame to
    // frame; its generation counts the changes of its look.
    std::uint64_t id = 0, generation = 0;
};

struct DrawFrame {
    std::vector<DrawGroup> groups;
    std::vector<DrawItem> items;
    std::vector<TextRun> runs;
    void clear() {
        groups.clear();
        items.clear();
        runs.clear();
    }
};

struct DrawChange {
    enum class Kind : std::uint8_t {
        Added,    // `now` is new
        Gone,     // `last` is no more
        Changed,  // `last` became `now`, looking otherwise
        Letters,  // as before but for the alpha of `letters` of the group's run
    };
    Kind kind = Kind::Changed;
    std::size_t now = DrawGroup::kNone, last = DrawGroup::kNone;  // group indexes
    std::vector<std::uint32_t> letters;  // Letters: positions in the run's layout
};

struct DrawChanges {
    // Everything: the first update, after invalidate(), or objects drawn in
    // another order.
    bool whole = true;
    std::vector<DrawChange> list;
    bool any() const { return whole || !list.empty(); }
};

class DrawList {
public:
    // Walks the scene and the layers (the last front-most) into now(), the
    // frame before becoming last(); changes() says how they differ.
    void update(const engine::Engine& engine, const std::vector<CanvasLayer*>& layers,
                FontMetrics& metrics);
    // The next update reports everything.
    void invalidate() { valid_ = false; }
    // The font changed: every text is laid out again at the next update,
    // which reports everything.
    void fontChanged();

    const DrawFrame& now() const { return now_; }
    const DrawFrame& last() const { return last_; }
    const DrawChanges& changes() const { return changes_; }
    // Whether the last update found the scene as before apart from a line
    // being revealed: no fade, no picture or layer changing.
    bool steadyApartFromReveal() const { return steady_; }

    // The letters of a label laid out (canvas units, relative to its
    // rectangle of `width` x `height`) with the font's metrics at the
    // canvas size, so that lines break alike in every output.
    std::shared_ptr<const TextLayout> layoutOf(const engine::Label& label, float width, float height,
                                               FontMetrics& metrics);

private:
    struct CachedLayout {
        std::u16string text;
        TextStyle style;
        std::shared_ptr<const TextLayout> layout;
        std::uint64_t key = 0;  // text and style
        bool used = false;
    };
    struct LayerRecord {
        const CanvasLayer* layer = nullptr;
        std::uint64_t revision = 0;
        bool valid = false;
        DrawFrame frame;  // its one group's items and runs
        std::vector<CachedLayout> layouts;
    };
    class LayerPen;

    void addObject(engine::Object& o, FontMetrics& metrics);
    void addLayer(CanvasLayer& layer, LayerRecord& record, FontMetrics& metrics);
    std::shared_ptr<const TextLayout> layOut(CachedLayout& c, std::u16string_view text, TextStyle style,
                                             FontMetrics& metrics);
    void compare();
    // The first group at or after `from` of an object gone (or destroyed by a
    // load) that draws as g does; past the last group if there is none.
    std::size_t drawnAlike(const DrawGroup& g, std::size_t from) const;

    DrawFrame now_, last_;
    DrawChanges changes_;
    bool valid_ = false;
    bool steady_ = false;
    std::uint64_t nextSerial_ = 1, nextId_ = 1;
    std::unordered_map<const engine::Label*, CachedLayout> layouts_;
    std::vector<LayerRecord> layerRecords_;
    std::vector<bool> matched_;
};

}  // namespace frontends

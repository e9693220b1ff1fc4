/*
 * Turns the draw list into a flat array of floats that the page replays on its canvas. update()
 * refreshes the list, gathers the output pixels touched by its changes into one damage box, and
 * then sends either the whole picture or just the groups that meet that box. The box is worked out
 * by bounds() and letterBox(), while emitItems() and emitLetters() write the commands, so both
 * sides must place things by the same scaling and rounding. The output array is reused: what
 * update() returns holds only until the next call.
 */
#include "frontends/web/canvas_commands.h"

#include <algorithm>
#include <cmath>

namespace frontends::web {
namespace {

// Colours as the window draws them: whole steps of 1/255.
float channel(std::uint8_t v) { return static_cast<float>(v) / 255.0f; }

// A damaged area larger than this share of the canvas is drawn whole.
constexpr float kWholeShare = 0.6f;

// An inside-out box, the neutral start for unite(): joined with {10, 20, 30, 40} it gives exactly
// that box. Left as it is, it meets no box on the canvas.
constexpr std::array<float, 4> kNothing{1e9f, 1e9f, -1e9f, -1e9f};

void unite(std::array<float, 4>& a, const std::array<float, 4>& b) {
    a[0] = std::min(a[0], b[0]);
    a[1] = std::min(a[1], b[1]);
    a[2] = std::max(a[2], b[2]);
    a[3] = std::max(a[3], b[3]);
}

// Boxes that merely share an edge do not meet: one ending at x = 10 and one starting at x = 10
// have no pixel in common.
bool meets(const std::array<float, 4>& a, const std::array<float, 4>& b) {
    return !(a[2] <= b[0] || a[0] >= b[2] || a[3] <= b[1] || a[1] >= b[3]);
}

}  // namespace

// Text is laid out with the page's font, measured at the canvas size.
class CanvasCommands::Metrics final : public FontMetrics {
public:
    explicit Metrics(CanvasCommands& c) : c_(c) {}
    float advance(char32_t cp, int pixelSize) override { return c_.advance_(cp, pixelSize); }
    float height(int pixelSize) override { return c_.fontHeight_(pixelSize); }

private:
    // Refers back to its owner, so the owner must stay at one address for as long as this object
    // lives.
    CanvasCommands& c_;
};

CanvasCommands::CanvasCommands(std::function<float(char32_t, int)> advance, std::function<float(int)> fontHeight,
                               std::function<int(const std::string&)> pictureId)
    : advance_(std::move(advance)),
      fontHeight_(std::move(fontHeight)),
      pictureId_(std::move(pictureId)),
      metrics_(std::make_unique<Metrics>(*this)) {}

// Defined here because the header only declares Metrics, and the unique_ptr needs the complete
// type to delete it.
CanvasCommands::~CanvasCommands() = default;

void CanvasCommands::setOutput(const frontends::Letterbox& box, int pixelW, int pixelH) {
    box_ = box;
    pixelW_ = pixelW;
    pixelH_ = pixelH;
    // What is on the canvas was placed for the old box and size, so the next update() must not
    // build on it.
    valid_ = false;
}

const std::vector<frontends::PlacedLetter>& CanvasCommands::layoutOf(const engine::Label& label, float width,
                                                                     float height) {
    return list_.layoutOf(label, width, height, *metrics_)->letters;
}

// With a font size of 40 and a scale of 0.5, px is 20, the margin 5 and the line height 30; a
// letter placed at (100, 200) with an advance of 18 gets the box 95, 195 to 123, 235. Size and
// position are rounded as in emitLetters(), so that the box covers the letter where it is drawn.
CanvasCommands::Box CanvasCommands::letterBox(const TextRun& run, const PlacedLetter& l, const engine::Rect& rect) {
    const int px = std::max(1, static_cast<int>(std::lround(run.fontSize * box_.scale)));
    // A glyph may overhang its cell: a quarter of a letter of room around it.
    const float margin = std::max(2.0f, static_cast<float>(px) / 4);
    const float lineHeight = static_cast<float>(px) * 1.5f;
    const float x = std::round(box_.x + (rect.x + l.x) * box_.scale);
    const float y = std::round(box_.y + (rect.y + l.y) * box_.scale);
    return {x - margin, y - margin, x + advance_(l.codePoint, px) + margin, y + lineHeight + margin};
}

// Skips fully transparent items and letters, as the emitting code does. A group with nothing
// visible returns kNothing, which adds nothing to the damage and is not redrawn.
CanvasCommands::Box CanvasCommands::bounds(const DrawFrame& frame, std::size_t group) {
    const DrawGroup& g = frame.groups[group];
    Box b = kNothing;
    for (std::size_t i = g.begin; i < g.end; ++i) {
        const DrawItem& item = frame.items[i];
        switch (item.kind) {
            case DrawItem::Kind::Fill:
            case DrawItem::Kind::Picture: {
                if (item.colour.a == 0) break;
                const engine::Rect p = box_.toPixels(item.rect);
                unite(b, {p.x, p.y, p.x + p.w, p.y + p.h});
                break;
            }
            case DrawItem::Kind::Quad:
                if (item.colour.a == 0) break;
                for (const engine::Vec2& c : item.corners) {
                    // As the window places a layer's shape: not on whole pixels.
                    const float x = box_.x + c.x * box_.scale, y = box_.y + c.y * box_.scale;
                    unite(b, {std::floor(x), std::floor(y), std::ceil(x), std::ceil(y)});
                }
                break;
            case DrawItem::Kind::Text: {
                const TextRun& run = frame.runs[item.run];
                const auto& letters = run.layout->letters;
                for (std::size_t k = 0; k < letters.size(); ++k)
                    if (run.alpha[k] > 0) unite(b, letterBox(run, letters[k], item.rect));
                break;
            }
        }
    }
    return b;
}

void CanvasCommands::emitLetters(const TextRun& run, const engine::Rect& rect, const Box* clip) {
    const auto& letters = run.layout->letters;
    if (letters.empty()) return;
    const int px = std::max(1, static_cast<int>(std::lround(run.fontSize * box_.scale)));
    // The header goes out before the number of letters is known. Its place is kept as an index
    // because the inserts below may reallocate the array.
    const std::size_t head = out_.size();
    out_.insert(out_.end(), {float(kText), float(px), channel(run.colour.r), channel(run.colour.g),
                             channel(run.colour.b), 0});
    int n = 0;
    for (std::size_t k = 0; k < letters.size(); ++k) {
        if (run.alpha[k] == 0) continue;
        const PlacedLetter& l = letters[k];
        // Inside a damaged rectangle, only the letters that reach into it.
        if (clip && !meets(letterBox(run, l, rect), *clip)) continue;
        const float x = std::round(box_.x + (rect.x + l.x) * box_.scale);
        const float y = std::round(box_.y + (rect.y + l.y) * box_.scale);
        out_.insert(out_.end(), {float(l.codePoint), x, y, channel(run.alpha[k])});
        ++n;
    }
    // Without a visible letter the header is removed again; otherwise the count replaces the 0
    // written as its sixth float, at head + 5.
    if (n == 0)
        out_.resize(head);
    else
        out_[head + 5] = static_cast<float>(n);
}

// Items go out in list order, so later ones cover earlier ones. `clip` thins out letters only;
// other items are sent whole and cut by the kClip already in force.
void CanvasCommands::emitItems(const DrawFrame& frame, const DrawGroup& g, const Box* clip) {
    for (std::size_t i = g.begin; i < g.end; ++i) {
        const DrawItem& item = frame.items[i];
        const DrawnColour& c = item.colour;
        // Text is exempt because its opacity is held per letter in the run and checked in
        // emitLetters().
        if (item.kind != DrawItem::Kind::Text && c.a == 0) continue;
        switch (item.kind) {
            case DrawItem::Kind::Fill:
            case DrawItem::Kind::Picture: {
                const engine::Rect p = box_.toPixels(item.rect);
                // A picture without a name is sent as a plain rectangle in its colour, so
                // pictureId_ is not asked to number an empty name.
                if (item.kind == DrawItem::Kind::Fill || item.picture.empty())
                    out_.insert(out_.end(), {float(kFill), p.x, p.y, p.w, p.h, channel(c.r), channel(c.g),
                                             channel(c.b), channel(c.a)});
                else
                    out_.insert(out_.end(), {float(kPicture), float(pictureId_(item.picture)), p.x, p.y, p.w,
                                             p.h, channel(c.r), channel(c.g), channel(c.b), channel(c.a)});
                break;
            }
            case DrawItem::Kind::Quad:
                out_.push_back(float(kQuad));
                for (const engine::Vec2& p : item.corners)
                    out_.insert(out_.end(), {box_.x + p.x * box_.scale, box_.y + p.y * box_.scale});
                out_.insert(out_.end(), {channel(c.r), channel(c.g), channel(c.b), channel(c.a)});
                break;
            case DrawItem::Kind::Text:
                emitLetters(frame.runs[item.run], item.rect, clip);
                break;
        }
    }
}

// The clear covers the whole output, bars included; the clip then keeps items that reach past the
// canvas from spilling onto the bars.
void CanvasCommands::emitFull() {
    const engine::Rect area = box_.toPixels({0, 0, frontends::kCanvasWidth, frontends::kCanvasHeight});
    out_.insert(out_.end(), {float(kClear), float(pixelW_), float(pixelH_)});
    out_.insert(out_.end(), {float(kClip), area.x, area.y, area.w, area.h});
    const DrawFrame& frame = list_.now();
    for (const DrawGroup& g : frame.groups) emitItems(frame, g, nullptr);
    out_.push_back(float(kUnclip));
}

// The clip blacks its rectangle, so unchanged groups that reach into it must be drawn again too,
// in their usual order. kClip takes a size, not a far corner: a box of 10, 20, 30, 50 is sent as
// 10 20 20 30.
void CanvasCommands::emitDamage(const Box& r) {
    out_.insert(out_.end(), {float(kClip), r[0], r[1], r[2] - r[0], r[3] - r[1]});
    const DrawFrame& frame = list_.now();
    for (std::size_t i = 0; i < frame.groups.size(); ++i)
        if (meets(bounds(frame, i), r)) emitItems(frame, frame.groups[i], &r);
    out_.push_back(float(kUnclip));
}

const std::vector<float>& CanvasCommands::update(const engine::Engine& engine,
                                                 const std::vector<CanvasLayer*>& layers) {
    // Must run first: changes(), now() and last() below describe the step made by this call.
    list_.update(engine, layers, *metrics_);
    out_.clear();
    const DrawChanges& changes = list_.changes();
    bool whole = !valid_ || changes.whole;
    valid_ = true;
    if (!whole && changes.list.empty()) return out_;
    Box damage = kNothing;
    if (!whole) {
        const DrawFrame& now = list_.now();
        const DrawFrame& last = list_.last();
        for (const DrawChange& c : changes.list) {
            // Both the new and the last place are damaged, so that something that moved is also
            // wiped from where it stood. kNone marks a side on which the group does not exist.
            if (c.now != DrawGroup::kNone && c.kind != DrawChange::Kind::Letters) unite(damage, bounds(now, c.now));
            if (c.last != DrawGroup::kNone && c.kind != DrawChange::Kind::Letters) unite(damage, bounds(last, c.last));
            if (c.kind != DrawChange::Kind::Letters) continue;
            // The letters stand where they stood: only their alpha changed.
            const DrawGroup& g = now.groups[c.now];
            const TextRun& run = now.runs[g.run];
            for (const std::uint32_t k : c.letters) unite(damage, letterBox(run, run.layout->letters[k], g.rect));
        }
        // Inside the canvas, on whole pixels.
        const engine::Rect area = box_.toPixels({0, 0, frontends::kCanvasWidth, frontends::kCanvasHeight});
        // Rounded outwards, then held to the canvas: 10.2 to 19.5 becomes 10 to 20, so no partly
        // covered pixel is missed.
        damage[0] = std::max(area.x, std::floor(damage[0]));
        damage[1] = std::max(area.y, std::floor(damage[1]));
        damage[2] = std::min(area.x + area.w, std::ceil(damage[2]));
        damage[3] = std::min(area.y + area.h, std::ceil(damage[3]));
        const float size = (damage[2] - damage[0]) * (damage[3] - damage[1]);
        if (damage[2] <= damage[0] || damage[3] <= damage[1]) return out_;  // only off the canvas
        // On a 540 x 960 canvas the limit is 311040 pixels: damage of 540 x 600 (324000) redraws
        // everything, while 540 x 500 (270000) is sent as a clipped part.
        if (size > kWholeShare * area.w * area.h) whole = true;
    }
    if (whole)
        emitFull();
    else
        emitDamage(damage);
    return out_;
}

}  // namespace frontends::web

/*
 * Turns the scene and the layers over it into a flat array of float commands and works out how
 * much of it the page has to draw again. update() drives a frame: build() walks the active objects
 * and then the layers, gathering the commands of each into a group with its bounds, and the groups
 * are then compared by position with those of the previous frame. The outcome is nothing, one
 * clipped rectangle or the whole canvas. Text layouts are in canvas units and outlive a resize,
 * while kept layer commands are in output pixels and do not.
 */
#include "frontends/web/draw_list.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/image.h"
#include "engine/label.h"
#include "engine/slider.h"
#include "frontends/drawing/letter_visibility.h"

namespace frontends::web {
namespace {

// std::clamp hands a NaN back unchanged, since its comparisons are all false, so NaN becomes 0
// first.
float clamp01(float v) {
    return std::isnan(v) ? 0.0f : std::clamp(v, 0.0f, 1.0f);
}

// Colours as the window sends them: whole steps of 1/255.
float channel(float v) {
    // 0.5 becomes 127.5, rounds to 128 and gives 128/255. An alpha under half a step comes out as
    // exactly 0, which the callers take as nothing to draw, and a change too small to move a step
    // leaves the commands the same byte for byte.
    return std::round(clamp01(v) * 255.0f) / 255.0f;
}

// Control characters and the plain space fall to the first test; the ideographic and no-break
// spaces lie above it and are named. Such letters keep their place in the layout but send no
// command.
bool showsInk(char32_t cp) {
    return cp > U' ' && cp != U'\u3000' && cp != U'\u00A0';
}

// A damaged area larger than this share of the canvas is drawn whole.
constexpr float kWholeShare = 0.6f;

}  // namespace

DrawList::DrawList(std::function<float(char32_t, int)> advance, std::function<float(int)> fontHeight,
                   std::function<int(const std::string&)> pictureId)
    : advance_(std::move(advance)), fontHeight_(std::move(fontHeight)), pictureId_(std::move(pictureId)) {}

// Clearing valid_ does two things at the next update(): the whole canvas is sent, and no layer's
// kept commands are reused, as their positions were worked out with the old box.
void DrawList::setOutput(const frontends::Letterbox& box, int pixelW, int pixelH) {
    box_ = box;
    pixelW_ = pixelW;
    pixelH_ = pixelH;
    valid_ = false;
}

// Layouts are cached by the label's address, and text and style are compared as well, so a changed
// label is laid out anew. The reference points into the cache: it holds until build() drops the
// entry or fontChanged() clears the map.
const std::vector<frontends::PlacedLetter>& DrawList::layoutOf(const engine::Label& label, float width,
                                                         float height) {
    frontends::TextStyle style{label.fontSize(), label.lineSpacing(), label.align(),
                         label.lineBreaking(), width,     label.phraseBreaking(),
                         label.middle(),   label.middle() ? height : 0};
    CachedLayout& c = layouts_[&label];
    c.used = true;
    // The caller cannot know the line height before asking the font, so the cached one is copied
    // in to make the comparison below ignore it. Left at its default, a vertically centred label
    // would differ from its cached style at each call.
    style.lineHeight = c.style.lineHeight;  // the font's, set below
    if (c.letters.empty() || c.text != label.text() || !(c.style == style)) {
        // The font's metrics at the canvas size, as the window lays out.
        const int metricsSize = std::max(1, static_cast<int>(std::lround(style.fontSize)));
        // Advances are measured at a whole size and scaled back: a font size of 30.4 is measured
        // at 30 with a unit of about 1.013, so an advance of 15 counts as 15.2.
        const float unit = style.fontSize / static_cast<float>(metricsSize);
        style.lineHeight = style.middle ? fontHeight_(metricsSize) * unit : 0;
        c.text = label.text();
        c.style = style;
        c.letters = frontends::layoutText(c.text, style, [&](char32_t cp) {
            return advance_(cp, metricsSize) * unit;
        });
    }
    return c.letters;
}

// Appends one kFill and widens the group's bounds by it. A fill whose alpha rounds to 0 leaves
// both untouched.
void DrawList::addFill(const engine::Rect& canvasRect, const engine::Color& c, Group& g) {
    const float a = channel(c.a);
    if (a <= 0) return;
    const engine::Rect p = box_.toPixels(canvasRect);
    commands_.insert(commands_.end(),
                     {float(kFill), p.x, p.y, p.w, p.h, channel(c.r), channel(c.g), channel(c.b), a});
    g.x0 = std::min(g.x0, p.x);
    g.y0 = std::min(g.y0, p.y);
    g.x1 = std::max(g.x1, p.x + p.w);
    g.y1 = std::max(g.y1, p.y + p.h);
}

void DrawList::addLabel(const engine::Object& o, const engine::Label& label,
                        const engine::Rect& rect, Group& g) {
    addLetters(layoutOf(label, rect.w, rect.h), rect, label.fontSize(), label.color(),
               frontends::LetterVisibility::of(o), g);
}

// Writes one kText header followed by four floats for each visible letter. Letters come in canvas
// units relative to the rectangle and leave as whole output pixels, while the bounds grow to cover
// what the glyphs may touch.
void DrawList::addLetters(const std::vector<frontends::PlacedLetter>& letters, const engine::Rect& rect,
                          float fontSize, const engine::Color& color,
                          const frontends::LetterVisibility& visibility, Group& g) {
    if (letters.empty()) return;
    const float labelAlpha = clamp01(color.a);
    const int px = std::max(1, static_cast<int>(std::lround(fontSize * box_.scale)));
    // The header goes in before the number of letters is known; its place is remembered so that
    // the count can be filled in after the loop.
    const std::size_t head = commands_.size();
    commands_.insert(commands_.end(),
                     {float(kText), float(px), channel(color.r), channel(color.g), channel(color.b), 0});
    // A glyph may overhang its cell: a quarter of a letter of room around it.
    const float margin = std::max(2.0f, static_cast<float>(px) / 4);
    const float lineHeight = static_cast<float>(px) * 1.5f;
    int n = 0;
    for (const frontends::PlacedLetter& l : letters) {
        if (!showsInk(l.codePoint)) continue;
        const float a = std::round(visibility.alpha(l.index, labelAlpha) * 255.0f) / 255.0f;
        if (a <= 0) continue;
        // With the box at 10, a scale of 1.5, the rectangle at 100 and the letter at 20.5, this is
        // 10 + 120.5 * 1.5 = 190.75, so 191. Rounding comes last, so the error does not add up
        // along a line.
        const float x = std::round(box_.x + (rect.x + l.x) * box_.scale);
        const float y = std::round(box_.y + (rect.y + l.y) * box_.scale);
        commands_.insert(commands_.end(), {float(l.codePoint), x, y, a});
        ++n;
        g.x0 = std::min(g.x0, x - margin);
        g.y0 = std::min(g.y0, y - margin);
        // The advance is asked at the output size here, not at the canvas size used for layout,
        // because the bounds are in output pixels.
        g.x1 = std::max(g.x1, x + advance_(l.codePoint, px) + margin);
        g.y1 = std::max(g.y1, y + lineHeight + margin);
    }
    // If no letter was visible the header is taken back, so an invisible text leaves no trace in
    // its group. Otherwise the count goes to offset 5, after the command, the size and three
    // colour channels.
    if (n == 0)
        commands_.resize(head);
    else
        commands_[head + 5] = static_cast<float>(n);
}

// The command is 13 floats: its code, four corners and a colour. Corners keep their fractions, but
// the bounds go outward to whole pixels: an edge at 10.3 also colours pixel 10, which a later
// redraw must cover.
void DrawList::addQuad(const std::array<engine::Vec2, 4>& corners, const engine::Color& c, Group& g) {
    const float a = channel(c.a);
    if (a <= 0) return;
    commands_.push_back(float(kQuad));
    for (const engine::Vec2& p : corners) {
        // As the window places a layer's shape: not on whole pixels.
        const float x = box_.x + p.x * box_.scale, y = box_.y + p.y * box_.scale;
        commands_.insert(commands_.end(), {x, y});
        g.x0 = std::min(g.x0, std::floor(x));
        g.y0 = std::min(g.y0, std::floor(y));
        g.x1 = std::max(g.x1, std::ceil(x));
        g.y1 = std::max(g.y1, std::ceil(y));
    }
    commands_.insert(commands_.end(), {channel(c.r), channel(c.g), channel(c.b), a});
}

void DrawList::addText(std::u16string_view text, const engine::Rect& rect, float fontSize,
                       engine::Label::Align align, const engine::Color& color, Group& g,
                       std::vector<CachedLayout>& layouts) {
    // The window's style for a layer's text: the Japanese rules with phrases,
    // lines 1.25 letters apart, broken to the rectangle's width.
    const frontends::TextStyle style{fontSize, 1.25f, align, true, rect.w, true};
    // A layer's text has no label whose address could serve as key, so it is found by its content
    // and style. Equal texts in one layer share a layout.
    auto it = std::find_if(layouts.begin(), layouts.end(), [&](const CachedLayout& c) {
        return c.text == text && c.style == style;
    });
    if (it == layouts.end()) {
        CachedLayout c;
        c.text = std::u16string(text);
        c.style = style;
        const int metricsSize = std::max(1, static_cast<int>(std::lround(fontSize)));
        const float unit = fontSize / static_cast<float>(metricsSize);
        c.letters = frontends::layoutText(c.text, style, [&](char32_t cp) {
            return advance_(cp, metricsSize) * unit;
        });
        layouts.push_back(std::move(c));
        // push_back may have moved the vector's storage, so the iterator is taken again.
        it = layouts.end() - 1;
    }
    // Without this mark build() would drop the layout right after the layer has drawn.
    it->used = true;
    addLetters(it->letters, rect, fontSize, color, frontends::LetterVisibility{}, g);
}

// Lends a layer the list for one draw() call. It holds references to build()'s local group and to
// the layer's own layouts, so it must not be kept beyond that call.
class DrawList::LayerPen final : public LayerCanvas {
public:
    LayerPen(DrawList& list, Group& group, std::vector<CachedLayout>& layouts)
        : list_(list), group_(group), layouts_(layouts) {}
    void fillRect(const engine::Rect& rect, const engine::Color& color) override {
        list_.addFill(rect, color, group_);
    }
    void fillQuad(const std::array<engine::Vec2, 4>& corners, const engine::Color& color) override {
        list_.addQuad(corners, color, group_);
    }
    void drawText(std::u16string_view text, const engine::Rect& rect, float fontSize,
                  engine::Label::Align align, const engine::Color& color) override {
        list_.addText(text, rect, fontSize, align, color, group_, layouts_);
    }

private:
    DrawList& list_;
    Group& group_;
    std::vector<CachedLayout>& layouts_;
};

void DrawList::addObject(const engine::Object& o) {
    Group g;
    g.begin = commands_.size();
    // The bounds start inside out, so the first shape's min and max replace them whatever its
    // position.
    g.x0 = g.y0 = 1e9f;
    g.x1 = g.y1 = -1e9f;
    const engine::Rect rect = o.worldRect();
    // A picture first, so that an object's own label and slider show on it.
    if (auto* image = o.getComponent<engine::Image>(); image && image->live()) {
        const engine::Color c = image->color();
        if (image->picture().empty()) {
            addFill(rect, c, g);
        } else if (channel(c.a) > 0) {
            // The name is turned into a number only when the picture shows, so a fully transparent
            // one does not call pictureId_ at all.
            const engine::Rect p = box_.toPixels(rect);
            commands_.insert(commands_.end(), {float(kPicture), float(pictureId_(image->picture())),
                                               p.x, p.y, p.w, p.h, channel(c.r), channel(c.g),
                                               channel(c.b), channel(c.a)});
            g.x0 = std::min(g.x0, p.x);
            g.y0 = std::min(g.y0, p.y);
            g.x1 = std::max(g.x1, p.x + p.w);
            g.y1 = std::max(g.y1, p.y + p.h);
        }
    }
    if (auto* slider = o.getComponent<engine::Slider>(); slider && slider->live()) {
        const engine::Color fill = slider->fillColor();
        // The track fades along with the fill: a fill alpha of 0.5 gives it 0.3.
        addFill(rect, {0.15f, 0.15f, 0.15f, 0.6f * clamp01(fill.a)}, g);
        const float span = slider->max() - slider->min();
        // A range of 0 to 10 with the value at 2.5 gives 0.25, so a quarter of the width is
        // filled. An empty or reversed range counts as 0 instead of being divided by.
        const float part = span > 0 ? clamp01((slider->value() - slider->min()) / span) : 0.0f;
        if (part > 0) addFill({rect.x, rect.y, rect.w * part, rect.h}, fill, g);
    }
    if (auto* label = o.getComponent<engine::Label>(); label && label->live())
        addLabel(o, *label, rect, g);
    g.end = commands_.size();
    // An object that draws nothing gets no group. One that appears or vanishes therefore usually
    // changes the number of groups, which update() answers with a full redraw.
    if (g.end > g.begin) groups_.push_back(g);
}

void DrawList::build(const engine::Engine& engine, const std::vector<CanvasLayer*>& layers) {
    commands_.clear();
    groups_.clear();
    // Marks are cleared here, set by layoutOf() while drawing, and swept at the end. Layouts of
    // labels that were not drawn go, so the map does not hold on to the addresses of labels that
    // no longer exist.
    for (auto& [k, c] : layouts_) c.used = false;
    engine.forEachObject([this](engine::Object& o) {
        if (o.activeInHierarchy()) addObject(o);
    });
    // Each layer is one group: it changes, and is drawn again, as a whole.
    // While its revision stands (and the output is as it was) its last
    // commands are taken as they are.
    layersDrawn_.resize(layers.size());
    for (std::size_t i = 0; i < layers.size(); ++i) {
        CanvasLayer* layer = layers[i];
        LayerDrawn& kept = layersDrawn_[i];
        const std::uint64_t revision = layer->revision();
        Group g;
        g.begin = commands_.size();
        // Slots go by position, so the layer itself is compared too: when layers change places, a
        // slot must not replay another layer's commands.
        if (valid_ && kept.layer == layer && kept.revision == revision) {
            commands_.insert(commands_.end(), kept.commands.begin(), kept.commands.end());
            // Only the bounds are taken over. The group's begin and end depend on how many
            // commands the objects produced this time.
            g.x0 = kept.bounds.x0, g.y0 = kept.bounds.y0, g.x1 = kept.bounds.x1, g.y1 = kept.bounds.y1;
        } else {
            g.x0 = g.y0 = 1e9f;
            g.x1 = g.y1 = -1e9f;
            for (auto& c : kept.layouts) c.used = false;
            // A layer without an area draws nothing; its empty command list is kept like any other
            // until the revision changes.
            if (layer->area()) {
                LayerPen pen(*this, g, kept.layouts);
                layer->draw(pen);
            }
            std::erase_if(kept.layouts, [](const CachedLayout& c) { return !c.used; });
            kept.layer = layer;
            kept.revision = revision;
            kept.commands.assign(commands_.begin() + static_cast<std::ptrdiff_t>(g.begin), commands_.end());
            kept.bounds = g;
        }
        g.end = commands_.size();
        if (g.end > g.begin) groups_.push_back(g);
    }
    std::erase_if(layouts_, [](const auto& kv) { return !kv.second.used; });
}

// Offsets may differ between the two frames, so only length and content count. The comparison is
// by bytes, which is why colours and letter positions are rounded beforehand.
bool DrawList::sameGroup(const Group& a, const std::vector<float>& aCmds, const Group& b,
                         const std::vector<float>& bCmds) const {
    const std::size_t n = a.end - a.begin;
    return n == b.end - b.begin &&
           std::memcmp(aCmds.data() + a.begin, bCmds.data() + b.begin, n * sizeof(float)) == 0;
}

// The clear covers the whole output, bars included, and the clip then holds the scene to the
// canvas area.
void DrawList::emitFull() {
    const engine::Rect area = box_.toPixels({0, 0, frontends::kCanvasWidth, frontends::kCanvasHeight});
    out_.insert(out_.end(), {float(kClear), float(pixelW_), float(pixelH_)});
    out_.insert(out_.end(), {float(kClip), area.x, area.y, area.w, area.h});
    out_.insert(out_.end(), commands_.begin(), commands_.end());
    out_.push_back(float(kUnclip));
}

void DrawList::emitDamage(const std::vector<std::array<float, 4>>& rects) {
    for (const auto& r : rects) {
        out_.insert(out_.end(), {float(kClip), r[0], r[1], r[2] - r[0], r[3] - r[1]});
        for (const Group& g : groups_) {
            // Groups that merely touch the rectangle's edge are skipped. The others are sent
            // entire and in drawing order, changed or not, because the clip blacks the rectangle
            // and everything in it has to be painted again.
            if (g.x1 <= r[0] || g.x0 >= r[2] || g.y1 <= r[1] || g.y0 >= r[3]) continue;
            out_.insert(out_.end(), commands_.begin() + static_cast<std::ptrdiff_t>(g.begin),
                        commands_.begin() + static_cast<std::ptrdiff_t>(g.end));
        }
        out_.push_back(float(kUnclip));
    }
}

// The returned list belongs to this object and is overwritten by the next call. The caller has to
// draw it, since the new state is recorded as shown in any case.
const std::vector<float>& DrawList::update(const engine::Engine& engine,
                                           const std::vector<CanvasLayer*>& layers) {
    build(engine, layers);
    out_.clear();
    // Groups are paired by index, so with a different number of them the pairs would mean nothing.
    bool whole = !valid_ || groups_.size() != lastGroups_.size();
    std::array<float, 4> damage{1e9f, 1e9f, -1e9f, -1e9f};
    bool changed = whole;
    if (!whole) {
        for (std::size_t i = 0; i < groups_.size(); ++i) {
            const Group& now = groups_[i];
            const Group& before = lastGroups_[i];
            if (sameGroup(now, commands_, before, lastCommands_)) continue;
            changed = true;
            // Both the old and the new bounds count: a shape moving from 10..50 to 30..70 damages
            // 10..70, so its old place is wiped as well.
            damage[0] = std::min({damage[0], now.x0, before.x0});
            damage[1] = std::min({damage[1], now.y0, before.y0});
            damage[2] = std::max({damage[2], now.x1, before.x1});
            damage[3] = std::max({damage[3], now.y1, before.y1});
        }
    }
    if (changed && !whole) {
        // Inside the canvas, on whole pixels.
        const engine::Rect area = box_.toPixels({0, 0, frontends::kCanvasWidth, frontends::kCanvasHeight});
        damage[0] = std::max(area.x, std::floor(damage[0]));
        damage[1] = std::max(area.y, std::floor(damage[1]));
        damage[2] = std::min(area.x + area.w, std::ceil(damage[2]));
        damage[3] = std::min(area.y + area.h, std::ceil(damage[3]));
        // One rectangle spans all changes, so two small ones in opposite corners can pass the
        // limit. On an area of 1000 by 500 pixels, more than 300000 damaged ones mean a full
        // redraw.
        const float size = (damage[2] - damage[0]) * (damage[3] - damage[1]);
        if (damage[2] <= damage[0] || damage[3] <= damage[1])
            changed = false;  // only off the canvas
        else if (size > kWholeShare * area.w * area.h)
            whole = true;
    }
    if (whole)
        emitFull();
    else if (changed)
        emitDamage({damage});
    valid_ = true;
    // Swapping instead of copying leaves the older lists in commands_ and groups_, where build()
    // clears them and reuses their storage.
    lastCommands_.swap(commands_);
    lastGroups_.swap(groups_);
    return out_;
}

}  // namespace frontends::web

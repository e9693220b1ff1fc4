/*
 * Builds a flat list of what to draw each frame and works out how it differs from the frame
 * before. update keeps the previous frame, adds one group for each active object and then one for
 * each layer, hashes how each group looks, and lets compare match the two frames into a list of
 * changes. Text layouts and the drawings of layers are cached between frames, so unchanged ones
 * cost only a lookup. The indices in the change list point into the current and the previous
 * frame, so they hold only until the next update.
 */
#include "frontends/drawing/draw_list.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <string_view>

#include "engine/image.h"
#include "engine/letter_effects.h"
#include "engine/slider.h"
#include "frontends/drawing/letter_visibility.h"

namespace frontends {
namespace {

// The multiplication after each xor makes the order of the values count, not just which values
// occur.
std::uint64_t mix(std::uint64_t h, std::uint64_t v) { return (h ^ v) * 0x100000001B3ull; }
constexpr std::uint64_t kSeed = 0xCBF29CE484222325ull;

// Compares floats by their bits: 0.0 and -0.0 count as different, which costs at most a needless
// redraw, and a NaN with the same bits equals itself.
std::uint64_t bitsOf(float f) {
    std::uint32_t u;
    std::memcpy(&u, &f, sizeof u);
    return u;
}
// Packs the rounded bytes, so a colour shift too small to change a drawn byte does not count as a
// change.
std::uint64_t bitsOf(const DrawnColour& c) {
    return std::uint64_t{c.r} << 24 | std::uint64_t{c.g} << 16 | std::uint64_t{c.b} << 8 | c.a;
}
std::uint64_t mixRect(std::uint64_t h, const engine::Rect& r) {
    h = mix(h, bitsOf(r.x) << 32 | bitsOf(r.y));
    return mix(h, bitsOf(r.w) << 32 | bitsOf(r.h));
}

// Hashes all that shapes one item except a text's alpha, which update gathers separately. The
// values are good only within one run of the program, since std::hash promises no more.
std::uint64_t lookOf(const DrawItem& item, const DrawFrame& frame) {
    std::uint64_t h = mix(kSeed, static_cast<std::uint64_t>(item.kind) + 1);
    // A text's alpha is its letters', compared letter by letter.
    DrawnColour c = item.colour;
    // Keeps a fading label's look the same, so that compare can report single letters instead of
    // the whole group.
    if (item.kind == DrawItem::Kind::Text) c.a = 0;
    h = mix(h, bitsOf(c));
    h = mixRect(h, item.rect);
    switch (item.kind) {
        case DrawItem::Kind::Picture:
            h = mix(h, std::hash<std::string_view>{}(item.picture));
            break;
        case DrawItem::Kind::Quad:
            for (const engine::Vec2& p : item.corners) h = mix(h, bitsOf(p.x) << 32 | bitsOf(p.y));
            break;
        case DrawItem::Kind::Text: {
            const TextRun& run = frame.runs[item.run];
            // The serial stands for text, style and letter places together, because each layOut
            // takes a new one. A text laid out again therefore counts as changed.
            h = mix(h, run.layout->serial);
            h = mix(h, bitsOf(run.fontSize));
            break;
        }
        case DrawItem::Kind::Fill:
            break;
    }
    return h;
}

// A label whose line is being revealed letter by letter.
bool revealsLine(const engine::Object& o) {
    const auto* fader = o.getComponent<engine::LetterFader>();
    return fader && fader->live();
}

// The address alone is not enough: a new object may be given the memory of a destroyed one. The
// weak pointers still tell the two apart by owner. Layers leave them empty, so for layers the
// address decides.
bool sameObject(const DrawGroup& a, const DrawGroup& b) {
    return a.source == b.source && !a.object.owner_before(b.object) && !b.object.owner_before(a.object);
}

}  // namespace

// std::clamp would let a NaN through, and rounding that to an integer has no defined result.
float clamp01(float v) { return std::isnan(v) ? 0.0f : std::clamp(v, 0.0f, 1.0f); }

// Rounds to the nearest step, so 0.5 gives 127.5 and is drawn as 128.
std::uint8_t drawnByte(float v) { return static_cast<std::uint8_t>(std::lround(clamp01(v) * 255.0f)); }

DrawnColour drawnColour(const engine::Color& c) {
    return {drawnByte(c.r), drawnByte(c.g), drawnByte(c.b), drawnByte(c.a)};
}

// Control characters and the plain, ideographic and no-break spaces leave no mark. Their alpha is
// held at 0, so a fade never reports them as changed letters.
bool showsInk(char32_t cp) { return cp > U' ' && cp != U'\u3000' && cp != U'\u00A0'; }

// What a layer draws with: its shapes and texts become the items of its group.
class DrawList::LayerPen final : public LayerCanvas {
public:
    LayerPen(DrawList& list, LayerRecord& record, FontMetrics& metrics)
        : list_(list), record_(record), metrics_(metrics) {}

    // Items go into the layer's own record, not into the current frame, so that addLayer can reuse
    // them while the revision stays the same.
    void fillRect(const engine::Rect& rect, const engine::Color& color) override {
        DrawItem& item = record_.frame.items.emplace_back();
        item.kind = DrawItem::Kind::Fill;
        item.colour = drawnColour(color);
        item.rect = rect;
    }
    void fillQuad(const std::array<engine::Vec2, 4>& corners, const engine::Color& color) override {
        DrawItem& item = record_.frame.items.emplace_back();
        item.kind = DrawItem::Kind::Quad;
        item.colour = drawnColour(color);
        item.corners = corners;
    }
    void drawText(std::u16string_view text, const engine::Rect& rect, float fontSize,
                  engine::Label::Align align, const engine::Color& color) override {
        // A layer's text: the Japanese rules with phrases, lines 1.25
        // letters apart, broken to the rectangle's width.
        const TextStyle style{fontSize, 1.25f, align, true, rect.w, true};
        auto& layouts = record_.layouts;
        auto it = std::find_if(layouts.begin(), layouts.end(), [&](const CachedLayout& c) {
            return c.text == text && c.style == style;
        });
        if (it == layouts.end()) {
            layouts.emplace_back();
            // Adding an entry may move the others, so the iterator is taken anew.
            it = layouts.end() - 1;
            list_.layOut(*it, text, style, metrics_);
        }
        // Marks the layout as needed by this drawing; addLayer drops the unmarked ones afterwards.
        it->used = true;
        TextRun& run = record_.frame.runs.emplace_back();
        run.layout = it->layout;
        run.fontSize = fontSize;
        const DrawnColour c = drawnColour(color);
        run.colour = c;
        run.alpha.reserve(run.layout->letters.size());
        for (const PlacedLetter& l : run.layout->letters) run.alpha.push_back(showsInk(l.codePoint) ? c.a : 0);
        DrawItem& item = record_.frame.items.emplace_back();
        item.kind = DrawItem::Kind::Text;
        item.colour = c;
        item.rect = rect;
        // Counts within the record's own runs; addLayer shifts it when it copies the item into the
        // frame.
        item.run = record_.frame.runs.size() - 1;
    }

private:
    DrawList& list_;
    LayerRecord& record_;
    FontMetrics& metrics_;
};

std::shared_ptr<const TextLayout> DrawList::layOut(CachedLayout& c, std::u16string_view text, TextStyle style,
                                                   FontMetrics& metrics) {
    // With the metrics of the canvas size, so that lines break alike in
    // every output and in screenshots.
    const int metricsSize = std::max(1, static_cast<int>(std::lround(style.fontSize)));
    // Scales the whole-number size back to the real one: a 30.4 font is measured at 30 and each
    // advance multiplied by 30.4 / 30.
    const float unit = style.fontSize / static_cast<float>(metricsSize);
    if (style.middle) style.lineHeight = metrics.height(metricsSize) * unit;
    auto layout = std::make_shared<TextLayout>();
    layout->letters = layoutText(text, style, [&](char32_t cp) { return metrics.advance(cp, metricsSize) * unit; });
    // A fresh number for each layout, never used twice, is what lets lookOf stand for all the
    // letters with one value.
    layout->serial = nextSerial_++;
    c.text = std::u16string(text);
    c.style = style;
    c.layout = std::move(layout);
    return c.layout;
}

std::shared_ptr<const TextLayout> DrawList::layoutOf(const engine::Label& label, float width, float height,
                                                     FontMetrics& metrics) {
    // The height takes part only for a middle label, so that resizing the box of another one does
    // not lay its text out again.
    TextStyle style{label.fontSize(), label.lineSpacing(), label.align(), label.lineBreaking(), width,
                    label.phraseBreaking(), label.middle(), label.middle() ? height : 0};
    // Keyed by address, which a later label may reuse; the comparison of text and style below
    // keeps it from getting the wrong layout.
    CachedLayout& c = layouts_[&label];
    c.used = true;
    // Borrowed from the cache only so that the comparison does not fail on a value the label
    // itself does not supply.
    style.lineHeight = c.style.lineHeight;  // the font's, set when laid out
    if (!c.layout || c.text != label.text() || !(c.style == style)) {
        // Cleared again so that a stale height cannot reach the new layout; layOut fills it in for
        // a middle label.
        style.lineHeight = 0;
        layOut(c, label.text(), style, metrics);
    }
    return c.layout;
}

// Both caches hold letters placed with the old font's widths. Clearing valid_ makes the next
// update report the whole frame as changed.
void DrawList::fontChanged() {
    layouts_.clear();
    layerRecords_.clear();
    valid_ = false;
}

// Appends one group even for an object that shows nothing, so each active object keeps a place in
// the order. Its items run from begin up to, but not including, end.
void DrawList::addObject(engine::Object& o, FontMetrics& metrics) {
    DrawGroup& g = now_.groups.emplace_back();
    g.source = &o;
    g.object = o.weak_from_this();
    g.rect = o.worldRect();
    g.begin = now_.items.size();
    // A picture first, so that an object's own label and slider show on it.
    if (const auto* image = o.getComponent<engine::Image>(); image && image->live()) {
        g.image = now_.items.size();
        DrawItem& item = now_.items.emplace_back();
        item.kind = DrawItem::Kind::Picture;
        item.colour = drawnColour(image->color());
        item.rect = g.rect;
        item.picture = image->picture();
    }
    if (const auto* slider = o.getComponent<engine::Slider>(); slider && slider->live()) {
        const engine::Color fill = slider->fillColor();
        DrawItem& track = now_.items.emplace_back();
        track.kind = DrawItem::Kind::Fill;
        // The track's alpha follows the fill's, so both fade together.
        track.colour = drawnColour({0.15f, 0.15f, 0.15f, 0.6f * clamp01(fill.a)});
        track.rect = g.rect;
        const float span = slider->max() - slider->min();
        // A value of 3 between 1 and 5 fills (3 - 1) / 4, half the width. An empty or reversed
        // span fills nothing instead of dividing by zero.
        const float part = span > 0 ? clamp01((slider->value() - slider->min()) / span) : 0.0f;
        if (part > 0) {
            // This may move the items, so the reference to the track must not be used from here
            // on.
            DrawItem& filled = now_.items.emplace_back();
            filled.kind = DrawItem::Kind::Fill;
            filled.colour = drawnColour(fill);
            filled.rect = {g.rect.x, g.rect.y, g.rect.w * part, g.rect.h};
        }
    }
    if (const auto* label = o.getComponent<engine::Label>(); label && label->live()) {
        // update reads this to tell a line appearing letter by letter from other changes.
        g.revealing = revealsLine(o);
        g.run = now_.runs.size();
        TextRun& run = now_.runs.emplace_back();
        run.layout = layoutOf(*label, g.rect.w, g.rect.h, metrics);
        run.fontSize = label->fontSize();
        const DrawnColour c = drawnColour(label->color());
        run.colour = c;
        const LetterVisibility visibility = LetterVisibility::of(o);
        const float labelAlpha = clamp01(label->color().a);
        run.alpha.reserve(run.layout->letters.size());
        for (const PlacedLetter& l : run.layout->letters)
            run.alpha.push_back(showsInk(l.codePoint) ? drawnByte(visibility.alpha(l.index, labelAlpha)) : 0);
        DrawItem& item = now_.items.emplace_back();
        item.kind = DrawItem::Kind::Text;
        item.colour = c;
        item.rect = g.rect;
        item.run = g.run;
    }
    g.end = now_.items.size();
}

// Keeps each layer's drawing in a record of its own and copies it into the frame on every update.
// A record belongs to a position in the list, so another layer at that position also causes a new
// drawing.
void DrawList::addLayer(CanvasLayer& layer, LayerRecord& record, FontMetrics& metrics) {
    const std::uint64_t revision = layer.revision();
    if (!record.valid || record.layer != &layer || record.revision != revision) {
        // Drawn again only when its revision changes.
        record.frame.clear();
        DrawGroup& g = record.frame.groups.emplace_back();
        g.source = &layer;
        g.layer = true;
        const auto area = layer.area();
        g.hasRect = area.has_value();
        if (area) g.rect = *area;
        // Marks are cleared, set again by the pen while the layer draws, and the layouts still
        // unmarked are then dropped. Text that stays the same across revisions keeps its layout
        // and serial.
        for (auto& c : record.layouts) c.used = false;
        // A layer without an area is not asked to draw but still has a group, so showing it later
        // is a change to a known group, not an added one.
        if (area) {
            LayerPen pen(*this, record, metrics);
            layer.draw(pen);
        }
        std::erase_if(record.layouts, [](const CachedLayout& c) { return !c.used; });
        record.frame.groups[0].end = record.frame.items.size();
        record.layer = &layer;
        record.revision = revision;
        record.valid = true;
    }
    // Its items appended to the frame's, their runs renumbered.
    const std::size_t items = now_.items.size(), runs = now_.runs.size();
    // A copy, because the record must keep its own numbering for the next frame.
    DrawGroup g = record.frame.groups[0];
    g.begin = items;
    g.end = items + record.frame.items.size();
    now_.items.insert(now_.items.end(), record.frame.items.begin(), record.frame.items.end());
    // With five runs already in the frame, the layer's run 0 becomes run 5. This needs the count
    // taken before its runs are appended.
    for (std::size_t i = items; i < now_.items.size(); ++i)
        if (now_.items[i].kind == DrawItem::Kind::Text) now_.items[i].run += runs;
    now_.runs.insert(now_.runs.end(), record.frame.runs.begin(), record.frame.runs.end());
    now_.groups.push_back(std::move(g));
}

// The steps depend on their order: the old frame is set aside first, objects come before layers,
// and the looks are hashed only once all items and runs are in place.
void DrawList::update(const engine::Engine& engine, const std::vector<CanvasLayer*>& layers,
                      FontMetrics& metrics) {
    // The frame built last time becomes the one to compare with, without copying it.
    std::swap(now_, last_);
    now_.clear();
    for (auto& [k, c] : layouts_) c.used = false;
    engine.forEachObject([&](engine::Object& o) {
        if (o.activeInHierarchy()) addObject(o, metrics);
    });
    // Drops the layouts of labels that are gone, switched off or hidden with their object; such a
    // label is laid out anew when it returns.
    std::erase_if(layouts_, [](const auto& kv) { return !kv.second.used; });
    // Must be read before the resize below, which makes the two counts equal.
    const bool sameLayers = layerRecords_.size() == layers.size();
    layerRecords_.resize(layers.size());
    for (std::size_t i = 0; i < layers.size(); ++i) addLayer(*layers[i], layerRecords_[i], metrics);

    for (DrawGroup& g : now_.groups) {
        std::uint64_t look = mix(kSeed, g.layer ? 2 : 1);
        look = mix(look, g.hasRect ? 1 : 0);
        // The rectangle counts even for a group without items, so moving an empty object is still
        // a change.
        look = mixRect(look, g.rect);
        std::uint64_t alpha = kSeed;
        for (std::size_t i = g.begin; i < g.end; ++i) {
            const DrawItem& item = now_.items[i];
            look = mix(look, lookOf(item, now_));
            if (item.kind != DrawItem::Kind::Text) continue;
            // A layer's text changes only as a whole: its alpha is part of its look.
            for (const std::uint8_t a : now_.runs[item.run].alpha) alpha = mix(alpha, a);
            if (g.layer) look = mix(look, alpha);
        }
        g.look = look;
        // Zero for a layer keeps compare from reporting its letters one by one; a change of alpha
        // already shows in its look.
        g.alphaLook = g.layer ? 0 : alpha;
    }
    const bool wasValid = valid_ && sameLayers;
    valid_ = true;
    changes_.list.clear();
    changes_.whole = !wasValid;
    if (!changes_.whole) compare();
    if (changes_.whole) {
        // When everything changed, no group carries on an earlier one. This also replaces the ids
        // that compare had given out before it stopped.
        for (DrawGroup& g : now_.groups) g.id = nextId_++;
        changes_.list.clear();
    }
    // True when nothing changed, or when only groups in the middle of a letter reveal did. Gone is
    // tested before the group lookup because such a change has no index into the current frame.
    steady_ = !changes_.whole;
    for (const DrawChange& c : changes_.list)
        if (c.kind == DrawChange::Kind::Added || c.kind == DrawChange::Kind::Gone ||
            !now_.groups[c.now].revealing)
            steady_ = false;
}

// Returns the size of the last frame's group list for no match, as the search in compare does.
// Layers are left out, and the old object must be gone, since a living one has to be matched by
// identity.
std::size_t DrawList::drawnAlike(const DrawGroup& g, std::size_t from) const {
    if (g.layer) return last_.groups.size();
    for (std::size_t i = from; i < last_.groups.size(); ++i) {
        const DrawGroup& o = last_.groups[i];
        if (o.layer || o.look != g.look || o.alphaLook != g.alphaLook) continue;
        const auto object = o.object.lock();
        // An object may be marked destroyed while something still holds it, so an expired pointer
        // is not the only sign.
        if (!object || object->destroyed()) return i;
    }
    return last_.groups.size();
}

// Walks both frames once in order. From A B C to A C, A and C match and B is reported gone. From A
// B C to B A C, B matches the second place, A is then found only before it, and the whole frame
// counts as changed.
void DrawList::compare() {
    // Matched in order: each group is looked for from the last match on; one
    // found before it was drawn in another order, which changes everything.
    matched_.assign(last_.groups.size(), false);
    std::size_t next = 0;
    for (std::size_t n = 0; n < now_.groups.size(); ++n) {
        DrawGroup& g = now_.groups[n];
        std::size_t i = next;
        while (i < last_.groups.size() && !sameObject(last_.groups[i], g)) ++i;
        // A screen loaded again makes its objects anew: a group whose object
        // is gone and that looks exactly as the new one at the next place in
        // the order is the same picture, and nothing of it needs drawing.
        if (i == last_.groups.size()) i = drawnAlike(g, next);
        if (i == last_.groups.size()) {
            // Only groups before next need checking here, as the search above has covered the
            // rest.
            for (std::size_t k = 0; k < next; ++k)
                if (sameObject(last_.groups[k], g)) {
                    changes_.whole = true;
                    return;
                }
            g.id = nextId_++;
            changes_.list.push_back({DrawChange::Kind::Added, n, DrawGroup::kNone, {}});
            continue;
        }
        // The next search starts after this match, so no old group is matched twice.
        next = i + 1;
        matched_[i] = true;
        const DrawGroup& o = last_.groups[i];
        // The id follows a group from frame to frame, while the generation rises each time its
        // look changes. Changes of letter alpha alone leave both as they were.
        g.id = o.id;
        g.generation = o.generation;
        // A changed look covers the letters too, so the group gets one entry and its alphas are
        // not compared.
        if (o.look != g.look) {
            ++g.generation;
            changes_.list.push_back({DrawChange::Kind::Changed, n, i, {}});
            continue;
        }
        if (o.alphaLook == g.alphaLook || g.run == DrawGroup::kNone) continue;
        // Both lists have the same length: an equal look means an equal layout serial, and so the
        // same letters.
        const std::vector<std::uint8_t>& before = last_.runs[o.run].alpha;
        const std::vector<std::uint8_t>& after = now_.runs[g.run].alpha;
        DrawChange c{DrawChange::Kind::Letters, n, i, {}};
        // Alphas going from 255, 120, 0 to 255, 200, 40 give the letters 1 and 2.
        for (std::size_t k = 0; k < after.size(); ++k)
            if (before[k] != after[k]) c.letters.push_back(static_cast<std::uint32_t>(k));
        if (!c.letters.empty()) changes_.list.push_back(std::move(c));
    }
    // Gone entries come last and carry only the old index; the unmatched groups are known only
    // after the whole walk.
    for (std::size_t i = 0; i < last_.groups.size(); ++i)
        if (!matched_[i]) changes_.list.push_back({DrawChange::Kind::Gone, DrawGroup::kNone, i, {}});
}

}  // namespace frontends

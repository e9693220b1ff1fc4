#include "frontends/sdl/scene_signature.h"

#include "engine/image.h"
#include "engine/label.h"
#include "engine/slider.h"

namespace frontends::sdl {
namespace {
std::uint64_t channel(float v) {
    const float c = v < 0.0f ? 0.0f : v > 1.0f ? 1.0f : v;
    return static_cast<std::uint64_t>(c * 255.0f + 0.5f);
}
// The colour as the renderer modulates with it: each channel clamped to 0..1,
// in 8 bits.
std::uint64_t drawnColour(const engine::Color& c) {
    return channel(c.r) << 24 | channel(c.g) << 16 | channel(c.b) << 8 | channel(c.a);
}

enum : std::uint8_t {
    kActive = 1,
    kImageLive = 2,
    kLabelLive = 4,
    kSliderLive = 8,
};
}  // namespace

bool SceneSignature::Entry::operator==(const Entry& o) const {
    // A destroyed object's address may be reused by a new one: the weak
    // reference tells them apart.
    return raw == o.raw && !o.object.expired() && !o.raw->destroyed() && rect.x == o.rect.x &&
           rect.y == o.rect.y && rect.w == o.rect.w && rect.h == o.rect.h && image == o.image &&
           label == o.label && slider == o.slider && flags == o.flags;
}

bool SceneSignature::update(engine::Engine& engine, std::uint64_t layersRevision) {
    now_.clear();
    engine.forEachObject([this](engine::Object& o) {
        Entry e;
        e.object = o.weak_from_this();
        e.raw = &o;
        if (o.activeInHierarchy()) {
            e.flags |= kActive;
            e.rect = o.worldRect();
            if (auto* i = o.getComponent<engine::Image>()) {
                // What is drawn, not what was written: a fade's alpha that goes
                // on falling below 0 draws the same from then on.
                e.image = drawnColour(i->color());
                if (i->live()) e.flags |= kImageLive;
            }
            if (auto* l = o.getComponent<engine::Label>()) {
                e.label = l->revision();
                if (l->live()) e.flags |= kLabelLive;
            }
            if (auto* s = o.getComponent<engine::Slider>()) {
                e.slider = s->revision();
                if (s->live()) e.flags |= kSliderLive;
            }
        }
        now_.push_back(std::move(e));
    });
    const bool same =
        valid_ && layersRevision == layers_ && engine.tweens().running() == 0 && now_ == last_;
    std::swap(now_, last_);
    layers_ = layersRevision;
    valid_ = true;
    return !same;
}

}  // namespace frontends::sdl

#pragma once

#include <algorithm>
#include <cstdint>
#include <functional>
#include <vector>

#include "assetgen/color.h"
#include "assetgen/path.h"

namespace assetgen {

// A float picture with premultiplied alpha, anti-aliased path filling and a few
// light effects (glow, blur) for painting pictures by program.
class Canvas {
  public:
    enum class Blend { Over, Add, Erase };

    Canvas(int width, int height, Color fill = Color{0, 0, 0, 0});

    int width() const { return width_; }
    int height() const { return height_; }

    // Straight-alpha colour of one pixel.
    Color at(int x, int y) const;
    void put(int x, int y, Color c, float coverage, Blend blend = Blend::Over);

    // Fills with a colour function of the pixel centre.
    template <class PaintFn>
    void fill(const Path& path, PaintFn&& paint, Blend blend = Blend::Over) {
        coverRows(path, [&](int y, int x0, int n, const float* cov) {
            const float py = static_cast<float>(y) + 0.5f;
            for (int i = 0; i < n; ++i) {
                if (cov[i] <= 0.0f) continue;
                const int x = x0 + i;
                put(x, y, paint(static_cast<float>(x) + 0.5f, py), cov[i], blend);
            }
        });
    }
    void fill(const Path& path, Color c, Blend blend = Blend::Over);

    template <class PaintFn>
    void paintAll(PaintFn&& paint, Blend blend = Blend::Over) {
        for (int y = 0; y < height_; ++y)
            for (int x = 0; x < width_; ++x)
                put(x, y, paint(static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f), 1.0f,
                    blend);
    }

    // A soft round light falling off to nothing at `radius`.
    void glow(Vec2 centre, float radius, Color color, float strength, Blend blend = Blend::Add);
    // Same, but squashed: rx by ry.
    void glow(Vec2 centre, float rx, float ry, Color color, float strength,
              Blend blend = Blend::Add);

    // Replaces every pixel that is not fully transparent by a function of it.
    void recolor(const std::function<Color(Color c, float x, float y)>& fn);
    // Multiplies alpha (and the premultiplied colour) by a factor per pixel.
    void fadeBy(const std::function<float(float x, float y)>& factor);
    void boxBlur(int radius, int passes = 2);
    void draw(const Canvas& src, int dx, int dy, float opacity = 1.0f);
    // A copy whose alpha is the given colour grown by `radius` pixels around the picture.
    Canvas outline(int radius, Color color) const;

    // 8-bit rows with ordered dither; RGBA, or RGB on an opaque picture.
    std::vector<std::uint8_t> rgba8() const;
    std::vector<std::uint8_t> rgb8() const;

  private:
    using RowFn = std::function<void(int y, int x0, int n, const float* coverage)>;
    void coverRows(const Path& path, const RowFn& row) const;

    int width_;
    int height_;
    std::vector<float> px_;  // r, g, b, a premultiplied
};

inline void Canvas::put(int x, int y, Color c, float coverage, Blend blend) {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
    float* p = &px_[(static_cast<size_t>(y) * width_ + x) * 4];
    const float a = clamp01(c.a * coverage);
    switch (blend) {
        case Blend::Over: {
            const float keep = 1.0f - a;
            p[0] = c.r * a + p[0] * keep;
            p[1] = c.g * a + p[1] * keep;
            p[2] = c.b * a + p[2] * keep;
            p[3] = a + p[3] * keep;
            break;
        }
        case Blend::Add:
            p[0] = std::min(p[0] + c.r * a, 1.0f);
            p[1] = std::min(p[1] + c.g * a, 1.0f);
            p[2] = std::min(p[2] + c.b * a, 1.0f);
            p[3] = std::max(p[3], std::min(p[3] + a, 1.0f));
            for (int k = 0; k < 3; ++k) p[k] = std::min(p[k], p[3]);
            break;
        case Blend::Erase:
            for (int k = 0; k < 4; ++k) p[k] *= 1.0f - a;
            break;
    }
}

}  // namespace assetgen

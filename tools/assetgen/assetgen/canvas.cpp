/*
 * Turns paths into per-pixel coverage and keeps the picture as premultiplied floats until export.
 * A fill passes its path to coverRows, which hands back one row of coverage at a time for put to
 * blend. Blur, fade and draw work on the premultiplied values directly, while recolor and rgba8
 * divide by alpha first because they deal in straight colour. Code that writes to px_ must keep
 * colour and alpha scaled together.
 */
#include "assetgen/canvas.h"

#include <algorithm>
#include <cmath>

namespace assetgen {

namespace {

// Sample lines per pixel row. Coverage is exact across a row but moves in fifths down it, so
// nearly horizontal edges show the coarsest steps.
constexpr int kSubRows = 5;

// Stored with y0 above y1; dir remembers which way the contour ran, 1 for down and -1 for up.
struct Edge {
    float x0, y0, x1, y1;
    int dir;
};

struct Crossing {
    float x;
    int dir;
};

constexpr float kBayer[16] = {0, 8, 2, 10, 12, 4, 14, 6, 3, 11, 1, 9, 15, 7, 13, 5};

// Adds a threshold between 1/32 and 31/32 chosen by pixel position, then cuts to a whole number. A
// value of 0.5 scales to 127.5, so half of each 4 by 4 tile becomes 127 and half 128, which hides
// banding. Exact 0 and 1 stay 0 and 255 everywhere.
std::uint8_t quantise(float v, int x, int y) {
    const float threshold = (kBayer[(y & 3) * 4 + (x & 3)] + 0.5f) / 16.0f;
    const float scaled = clamp01(v) * 255.0f + threshold;
    return static_cast<std::uint8_t>(std::min(static_cast<int>(scaled), 255));
}

}  // namespace

// The fill colour comes in straight and is multiplied by its alpha here.
Canvas::Canvas(int width, int height, Color fill)
    : width_(width), height_(height), px_(static_cast<size_t>(width) * height * 4) {
    for (size_t i = 0; i < px_.size(); i += 4) {
        px_[i] = fill.r * fill.a;
        px_[i + 1] = fill.g * fill.a;
        px_[i + 2] = fill.b * fill.a;
        px_[i + 3] = fill.a;
    }
}

// The position is not checked, so callers must stay inside the picture. A pixel without alpha has
// no colour to recover and gives transparent black rather than a division by zero.
Color Canvas::at(int x, int y) const {
    const size_t i = (static_cast<size_t>(y) * width_ + x) * 4;
    const float a = px_[i + 3];
    if (a <= 0.0f) return Color{0, 0, 0, 0};
    return Color{px_[i] / a, px_[i + 1] / a, px_[i + 2] / a, a};
}

// Scan conversion by the nonzero winding rule: overlapping contours that run the same way stay
// filled, and opposite ones cut a hole. Rows arrive from top to bottom, and rows without coverage
// are skipped.
void Canvas::coverRows(const Path& path, const RowFn& row) const {
    std::vector<Edge> edges;
    float minX = 1e9f, maxX = -1e9f, minY = 1e9f, maxY = -1e9f;
    for (const auto& contour : path.contours()) {
        for (size_t i = 0, n = contour.size(); i < n; ++i) {
            const Vec2 p = contour[i];
            // The wrap closes each contour, so paths need not repeat their first point.
            const Vec2 q = contour[(i + 1) % n];
            minX = std::min(minX, p.x);
            maxX = std::max(maxX, p.x);
            minY = std::min(minY, p.y);
            maxY = std::max(maxY, p.y);
            // A level edge crosses no sample line and would divide by zero below; its points have
            // already counted toward the bounds.
            if (p.y == q.y) continue;
            if (p.y < q.y)
                edges.push_back({p.x, p.y, q.x, q.y, 1});
            else
                edges.push_back({q.x, q.y, p.x, p.y, -1});
        }
    }
    if (edges.empty()) return;
    const int x0 = std::max(0, static_cast<int>(std::floor(minX)));
    const int x1 = std::min(width_ - 1, static_cast<int>(std::ceil(maxX)));
    const int y0 = std::max(0, static_cast<int>(std::floor(minY)));
    const int y1 = std::min(height_ - 1, static_cast<int>(std::ceil(maxY)));
    if (x0 > x1 || y0 > y1) return;
    const int n = x1 - x0 + 1;
    std::vector<float> cov(static_cast<size_t>(n) + 1);
    std::vector<Crossing> crossings;
    const float weight = 1.0f / kSubRows;
    const float left = static_cast<float>(x0);
    const float right = static_cast<float>(x1 + 1);
    for (int y = y0; y <= y1; ++y) {
        std::fill(cov.begin(), cov.end(), 0.0f);
        bool any = false;
        for (int s = 0; s < kSubRows; ++s) {
            // Sample lines lie at 0.1, 0.3, 0.5, 0.7 and 0.9 of the pixel row.
            const float sy = static_cast<float>(y) + (static_cast<float>(s) + 0.5f) * weight;
            crossings.clear();
            for (const Edge& e : edges) {
                // Top included, bottom excluded: where one edge ends and the next goes on, a line
                // through the shared corner counts once. Counting it twice would upset the winding
                // sum.
                if (sy < e.y0 || sy >= e.y1) continue;
                const float t = (sy - e.y0) / (e.y1 - e.y0);
                crossings.push_back({e.x0 + (e.x1 - e.x0) * t, e.dir});
            }
            if (crossings.size() < 2) continue;
            std::sort(crossings.begin(), crossings.end(),
                      [](const Crossing& a, const Crossing& b) { return a.x < b.x; });
            int winding = 0;
            for (size_t i = 0; i + 1 < crossings.size(); ++i) {
                winding += crossings[i].dir;
                if (winding == 0) continue;
                // Clamping keeps the part of a shape beyond the sides from indexing outside the
                // row, and the shift makes x0 index 0.
                const float xa = std::clamp(crossings[i].x, left, right) - left;
                const float xb = std::clamp(crossings[i + 1].x, left, right) - left;
                if (xb <= xa) continue;
                any = true;
                const int ia = static_cast<int>(xa);
                const int ib = static_cast<int>(xb);
                // A span from 2.25 to 4.5 gives pixel 2 0.75 of the weight, pixel 3 all of it and
                // pixel 4 half: 0.15, 0.2 and 0.1.
                if (ia == ib) {
                    cov[static_cast<size_t>(ia)] += (xb - xa) * weight;
                } else {
                    cov[static_cast<size_t>(ia)] += (static_cast<float>(ia + 1) - xa) * weight;
                    for (int k = ia + 1; k < ib; ++k) cov[static_cast<size_t>(k)] += weight;
                    // A span clamped to the right border ends at n exactly, where no pixel and no
                    // width are left.
                    if (ib < n)
                        cov[static_cast<size_t>(ib)] += (xb - static_cast<float>(ib)) * weight;
                }
            }
        }
        if (!any) continue;
        // Five weights of 0.2 can round to slightly above 1.
        for (int i = 0; i < n; ++i)
            cov[static_cast<size_t>(i)] = std::min(cov[static_cast<size_t>(i)], 1.0f);
        row(y, x0, n, cov.data());
    }
}

void Canvas::fill(const Path& path, Color c, Blend blend) {
    fill(
        path, [c](float, float) { return c; }, blend);
}

void Canvas::glow(Vec2 centre, float radius, Color color, float strength, Blend blend) {
    glow(centre, radius, radius, color, strength, blend);
}

void Canvas::glow(Vec2 centre, float rx, float ry, Color color, float strength, Blend blend) {
    if (rx <= 0.0f || ry <= 0.0f) return;
    // Only the box around the ellipse is visited, cut to the picture, so a light may sit partly or
    // wholly outside.
    const int x0 = std::max(0, static_cast<int>(centre.x - rx));
    const int x1 = std::min(width_ - 1, static_cast<int>(centre.x + rx) + 1);
    const int y0 = std::max(0, static_cast<int>(centre.y - ry));
    const int y1 = std::min(height_ - 1, static_cast<int>(centre.y + ry) + 1);
    for (int y = y0; y <= y1; ++y) {
        const float dy = (static_cast<float>(y) + 0.5f - centre.y) / ry;
        for (int x = x0; x <= x1; ++x) {
            const float dx = (static_cast<float>(x) + 0.5f - centre.x) / rx;
            const float d2 = dx * dx + dy * dy;
            if (d2 >= 1.0f) continue;
            // A bright core and a long soft tail, closing smoothly to zero at the rim.
            const float rim = (1.0f - d2) * (1.0f - d2);
            // Full strength at the centre; halfway out d2 is 0.25 and the factor about 0.19. The
            // squared rim term also brings the slope to zero, so no edge shows.
            const float f = (0.75f * std::exp(-d2 * 9.0f) + 0.25f) * rim;
            put(x, y, color, f * strength, blend);
        }
    }
}

void Canvas::recolor(const std::function<Color(Color c, float x, float y)>& fn) {
    for (int y = 0; y < height_; ++y) {
        for (int x = 0; x < width_; ++x) {
            float* p = &px_[(static_cast<size_t>(y) * width_ + x) * 4];
            if (p[3] <= 0.0f) continue;
            const Color c =
                fn(at(x, y), static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f);
            // The function returns straight colour of any range; it is clamped, then premultiplied
            // again for storage.
            const float a = clamp01(c.a);
            p[0] = clamp01(c.r) * a;
            p[1] = clamp01(c.g) * a;
            p[2] = clamp01(c.b) * a;
            p[3] = a;
        }
    }
}

void Canvas::fadeBy(const std::function<float(float x, float y)>& factor) {
    for (int y = 0; y < height_; ++y) {
        for (int x = 0; x < width_; ++x) {
            float* p = &px_[(static_cast<size_t>(y) * width_ + x) * 4];
            if (p[3] <= 0.0f) continue;
            const float f =
                clamp01(factor(static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f));
            // Scaling all four values alike keeps the straight colour: 0.4 red at alpha 0.8 halves
            // to 0.2 at 0.4, still 0.5 red.
            for (int k = 0; k < 4; ++k) p[k] *= f;
        }
    }
}

// Slides a running sum along each row and then each column, so the cost per pixel does not grow
// with the radius. Repeated passes come close to a Gaussian. Averaging premultiplied values keeps
// the colour of clear pixels from bleeding in.
void Canvas::boxBlur(int radius, int passes) {
    if (radius <= 0) return;
    std::vector<float> line;
    auto blurLine = [&](float* base, int count, size_t stride) {
        // The line is copied first because results overwrite base while the sum still needs the
        // old samples.
        line.assign(static_cast<size_t>(count) * 4, 0.0f);
        for (int i = 0; i < count; ++i)
            for (int k = 0; k < 4; ++k) line[static_cast<size_t>(i) * 4 + k] = base[i * stride + k];
        float sum[4] = {0, 0, 0, 0};
        const int window = 2 * radius + 1;
        auto sample = [&](int i, int k) {
            // Positions past an end repeat the border pixel, so the borders do not darken.
            i = std::clamp(i, 0, count - 1);
            return line[static_cast<size_t>(i) * 4 + k];
        };
        for (int k = 0; k < 4; ++k)
            for (int i = -radius; i <= radius; ++i) sum[k] += sample(i, k);
        for (int i = 0; i < count; ++i) {
            for (int k = 0; k < 4; ++k) {
                base[i * stride + k] = sum[k] / static_cast<float>(window);
                // Moves the window one step: with radius 2 at i = 10, sample 13 enters and sample
                // 8 leaves.
                sum[k] += sample(i + radius + 1, k) - sample(i - radius, k);
            }
        }
    };
    for (int p = 0; p < passes; ++p) {
        for (int y = 0; y < height_; ++y)
            blurLine(&px_[static_cast<size_t>(y) * width_ * 4], width_, 4);
        for (int x = 0; x < width_; ++x)
            blurLine(&px_[static_cast<size_t>(x) * 4], height_, static_cast<size_t>(width_) * 4);
    }
}

void Canvas::draw(const Canvas& src, int dx, int dy, float opacity) {
    for (int y = 0; y < src.height_; ++y) {
        const int ty = y + dy;
        if (ty < 0 || ty >= height_) continue;
        for (int x = 0; x < src.width_; ++x) {
            const int tx = x + dx;
            if (tx < 0 || tx >= width_) continue;
            const float* s = &src.px_[(static_cast<size_t>(y) * src.width_ + x) * 4];
            float* d = &px_[(static_cast<size_t>(ty) * width_ + tx) * 4];
            // Opacity scales source colour and alpha alike, so the usual premultiplied over
            // formula still holds.
            const float keep = 1.0f - s[3] * opacity;
            for (int k = 0; k < 4; ++k) d[k] = s[k] * opacity + d[k] * keep;
        }
    }
}

// Returns only the grown silhouette, not the picture itself, so the original has to be drawn over
// it. The size stays the same, and growth past the border is cut off.
Canvas Canvas::outline(int radius, Color color) const {
    // A separable maximum: square corners, which at a few pixels nobody sees.
    std::vector<float> alpha(static_cast<size_t>(width_) * height_);
    for (size_t i = 0; i < alpha.size(); ++i) alpha[i] = px_[i * 4 + 3];
    std::vector<float> tmp(alpha.size());
    for (int y = 0; y < height_; ++y)
        for (int x = 0; x < width_; ++x) {
            float m = 0.0f;
            for (int k = std::max(0, x - radius); k <= std::min(width_ - 1, x + radius); ++k)
                m = std::max(m, alpha[static_cast<size_t>(y) * width_ + k]);
            tmp[static_cast<size_t>(y) * width_ + x] = m;
        }
    Canvas out(width_, height_);
    for (int y = 0; y < height_; ++y)
        for (int x = 0; x < width_; ++x) {
            float m = 0.0f;
            for (int k = std::max(0, y - radius); k <= std::min(height_ - 1, y + radius); ++k)
                m = std::max(m, tmp[static_cast<size_t>(k) * width_ + x]);
            if (m > 0.0f) out.put(x, y, color, m);
        }
    return out;
}

std::vector<std::uint8_t> Canvas::rgba8() const {
    std::vector<std::uint8_t> out(static_cast<size_t>(width_) * height_ * 4);
    for (int y = 0; y < height_; ++y)
        for (int x = 0; x < width_; ++x) {
            const size_t i = (static_cast<size_t>(y) * width_ + x) * 4;
            const float a = px_[i + 3];
            const std::uint8_t a8 = quantise(a, x, y);
            // Alpha that dithers to 0 leaves the pixel all zero. This also catches alpha 0 before
            // the division below.
            if (a8 == 0) continue;
            for (int k = 0; k < 3; ++k) out[i + k] = quantise(px_[i + k] / a, x, y);
            out[i + 3] = a8;
        }
    return out;
}

std::vector<std::uint8_t> Canvas::rgb8() const {
    std::vector<std::uint8_t> out(static_cast<size_t>(width_) * height_ * 3);
    for (int y = 0; y < height_; ++y)
        for (int x = 0; x < width_; ++x) {
            const size_t i = (static_cast<size_t>(y) * width_ + x) * 4;
            const size_t o = (static_cast<size_t>(y) * width_ + x) * 3;
            // Premultiplied values go out undivided, which amounts to the picture over black: red
            // 1 at alpha 0.5 is written as 0.5.
            for (int k = 0; k < 3; ++k) out[o + k] = quantise(px_[i + k], x, y);
        }
    return out;
}

}  // namespace assetgen

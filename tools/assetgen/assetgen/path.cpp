/*
 * Builds filled outlines as plain polygons, flattening curves into short segments as they are
 * added. The pen calls gather points in open_, which reach contours_ only through close() or a
 * later moveTo(), while the add functions write to contours_ directly and leave open_ alone. Both
 * routes pass through orient(), which gives solids and holes opposite windings. An outline still
 * open is not seen by contours(), empty(), append() or transformed().
 */
#include "assetgen/path.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace assetgen {

namespace {

constexpr int kCurveSegments = 20;

// Shoelace sum, the modulo joining the last point to the first. The sign tells the winding: (0,0),
// (1,0), (1,1), (0,1) gives +1, the reverse order -1.
float signedArea(const std::vector<Vec2>& pts) {
    float area = 0.0f;
    for (size_t i = 0, n = pts.size(); i < n; ++i) {
        const Vec2 p = pts[i];
        const Vec2 q = pts[(i + 1) % n];
        area += p.x * q.y - q.x * p.y;
    }
    return area * 0.5f;
}

void orient(std::vector<Vec2>& pts, bool hole) {
    const float area = signedArea(pts);
    // Solids end up with positive area and holes with negative, so a hole inside one solid brings
    // the winding count there to 0 and stays unfilled.
    if ((area < 0.0f) != hole) std::reverse(pts.begin(), pts.end());
}

}  // namespace

// Returns segments + 1 points, both ends included. Segments must be at least 1, as 0 would divide
// zero by zero.
std::vector<Vec2> sampleCubic(Vec2 p0, Vec2 c1, Vec2 c2, Vec2 p1, int segments) {
    std::vector<Vec2> out;
    out.reserve(static_cast<size_t>(segments) + 1);
    for (int i = 0; i <= segments; ++i) {
        const float t = static_cast<float>(i) / static_cast<float>(segments);
        const float u = 1.0f - t;
        out.push_back(p0 * (u * u * u) + c1 * (3 * u * u * t) + c2 * (3 * u * t * t) +
                      p1 * (t * t * t));
    }
    return out;
}

Path& Path::moveTo(Vec2 p) {
    // An unfinished outline is closed as a solid; a hole therefore needs its own close(true)
    // before the next moveTo(). Fewer than three points are dropped.
    if (open_.size() >= 3) close();
    open_.clear();
    open_.push_back(p);
    return *this;
}

Path& Path::lineTo(Vec2 p) {
    open_.push_back(p);
    return *this;
}

Path& Path::quadTo(Vec2 control, Vec2 p) {
    // With no current point the curve starts from its first control point.
    const Vec2 start = open_.empty() ? control : open_.back();
    for (int i = 1; i <= kCurveSegments; ++i) {
        const float t = static_cast<float>(i) / kCurveSegments;
        const float u = 1.0f - t;
        open_.push_back(start * (u * u) + control * (2 * u * t) + p * (t * t));
    }
    return *this;
}

Path& Path::cubicTo(Vec2 c1, Vec2 c2, Vec2 p) {
    const Vec2 start = open_.empty() ? c1 : open_.back();
    const std::vector<Vec2> pts = sampleCubic(start, c1, c2, p, kCurveSegments);
    // The first sample is skipped because it repeats the current point.
    open_.insert(open_.end(), pts.begin() + 1, pts.end());
    return *this;
}

Path& Path::close(bool hole) {
    if (open_.size() >= 3) {
        orient(open_, hole);
        contours_.push_back(std::move(open_));
    }
    // A moved-from vector has unspecified contents, so it is cleared explicitly. There is no
    // current point afterwards: a following lineTo() starts a new outline at its own target.
    open_.clear();
    return *this;
}

Path& Path::addPolygon(const std::vector<Vec2>& points, bool hole) {
    if (points.size() < 3) return *this;
    std::vector<Vec2> pts = points;
    orient(pts, hole);
    contours_.push_back(std::move(pts));
    return *this;
}

Path& Path::addRect(float x, float y, float w, float h, bool hole) {
    return addPolygon({{x, y}, {x + w, y}, {x + w, y + h}, {x, y + h}}, hole);
}

Path& Path::addRoundRect(float x, float y, float w, float h, float radius, bool hole) {
    // The corners may not overlap: a 100 by 20 box asked for radius 30 gets 10, which makes its
    // short ends half circles.
    radius = std::min({radius, w * 0.5f, h * 0.5f});
    if (radius <= 0.5f) return addRect(x, y, w, h, hole);
    std::vector<Vec2> pts;
    const Vec2 corners[4] = {{x + w - radius, y + radius},
                             {x + w - radius, y + h - radius},
                             {x + radius, y + h - radius},
                             {x + radius, y + radius}};
    const int steps = 10;
    for (int c = 0; c < 4; ++c) {
        // The quarter arcs start at -90, 0, 90 and 180 degrees, matching the order of the corners;
        // the straight sides come from joining one arc's last point to the next one's first.
        const float start =
            -std::numbers::pi_v<float> / 2 + static_cast<float>(c) * std::numbers::pi_v<float> / 2;
        for (int i = 0; i <= steps; ++i) {
            const float ang = start + static_cast<float>(i) / steps * std::numbers::pi_v<float> / 2;
            pts.push_back(
                {corners[c].x + std::cos(ang) * radius, corners[c].y + std::sin(ang) * radius});
        }
    }
    return addPolygon(pts, hole);
}

Path& Path::addEllipse(Vec2 centre, float rx, float ry, bool hole, float rotation) {
    // Enough sides that the outline strays less than a fifth of a pixel from the curve.
    const float span = std::max(std::max(rx, ry), 1.0f);
    // A side spanning twice this angle strays radius * (1 - cos(step)) from the curve. Radius 100
    // gives about 0.063 rad and 49 sides; radius 10 would give 15 and is raised to 32.
    const float step = std::acos(std::max(0.0f, 1.0f - 0.2f / span));
    const int steps = std::clamp(static_cast<int>(3.14159265f / std::max(step, 1e-3f)), 32, 256);
    std::vector<Vec2> pts;
    pts.reserve(static_cast<size_t>(steps));
    const float cs = std::cos(rotation);
    const float sn = std::sin(rotation);
    for (int i = 0; i < steps; ++i) {
        const float ang =
            static_cast<float>(i) / static_cast<float>(steps) * 2.0f * std::numbers::pi_v<float>;
        const float ex = std::cos(ang) * rx;
        const float ey = std::sin(ang) * ry;
        pts.push_back({centre.x + ex * cs - ey * sn, centre.y + ex * sn + ey * cs});
    }
    return addPolygon(pts, hole);
}

Path& Path::addLine(Vec2 a, Vec2 b, float widthA, float widthB) {
    const Vec2 d = b - a;
    const float len = d.length();
    // Too short to have a direction, and the division below would blow up, so a dot is drawn
    // instead.
    if (len < 1e-4f) return addEllipse(a, widthA * 0.5f, widthA * 0.5f);
    const Vec2 n{-d.y / len, d.x / len};
    const float ha = widthA * 0.5f;
    const float hb = widthB * 0.5f;
    addPolygon({a + n * ha, b + n * hb, b - n * hb, a - n * ha});
    // The caps are whole discs overlapping the quad, which the shared winding allows. Lines no
    // wider than 2 go without them.
    if (ha > 1.0f) addEllipse(a, ha, ha);
    if (hb > 1.0f) addEllipse(b, hb, hb);
    return *this;
}

Path& Path::addPolyline(const std::vector<Vec2>& points, float width) {
    // The round ends of neighbouring segments fill the joints between them. Fewer than two points
    // add nothing.
    for (size_t i = 1; i < points.size(); ++i) addLine(points[i - 1], points[i], width);
    return *this;
}

Path& Path::append(const Path& other) {
    contours_.insert(contours_.end(), other.contours_.begin(), other.contours_.end());
    return *this;
}

Path Path::transformed(const Affine& t) const {
    Path out;
    out.contours_.reserve(contours_.size());
    // A negative determinant means a mirror, which turns every winding round; reversing the points
    // restores it for solids and holes alike, without having to know which is which.
    const bool flips = t.a * t.d - t.b * t.c < 0.0f;
    for (const auto& contour : contours_) {
        std::vector<Vec2> pts;
        pts.reserve(contour.size());
        for (const Vec2 p : contour) pts.push_back(t.apply(p));
        if (flips) std::reverse(pts.begin(), pts.end());
        out.contours_.push_back(std::move(pts));
    }
    return out;
}

}  // namespace assetgen

/*
 * Paints the lantern icon in layers from back to front, then writes it as one PNG per size into a
 * theme folder tree. Measures are fractions of the side length, so one routine serves all sizes,
 * and a single size test switches the fine details on from 32 pixels up. The order of the fills
 * matters, since later shapes cover earlier ones. The writer paints each size afresh and stops at
 * the first failure.
 */
#include "assetgen/icon_painter.h"

#include <algorithm>
#include <cmath>
#include <system_error>

#include "assetgen/png_codec.h"

namespace assetgen {

namespace {

const Color kNight{0.07f, 0.09f, 0.17f, 1.0f};
const Color kDusk{0.2f, 0.17f, 0.3f, 1.0f};
const Color kPaper{0.91f, 0.87f, 0.78f, 1.0f};
const Color kGold{0.95f, 0.72f, 0.32f, 1.0f};
const Color kEmber{0.85f, 0.38f, 0.18f, 1.0f};

}  // namespace

const std::vector<int>& IconPainter::sizes() {
    static const std::vector<int> kSizes = {16, 22, 24, 32, 48, 64, 128, 256, 512};
    return kSizes;
}

Canvas IconPainter::paint(int size) {
    Canvas c(size, size);
    const float s = static_cast<float>(size);
    const bool small = size < 32;
    // A share of the side would be too little to see in a small icon, so these take a fixed half
    // pixel; at 512 the margin is about 20 pixels.
    const float margin = small ? 0.5f : s * 0.04f;

    // The tile: dusk above, night below.
    Path tile;
    tile.addRoundRect(margin, margin, s - 2.0f * margin, s - 2.0f * margin, s * 0.18f);
    c.fill(tile, [&](float, float y) { return mix(kDusk, kNight, y / s); });

    // The harbour's water: a darker band with a gold reflection under the lantern.
    Path water;
    water.addRoundRect(margin, s * 0.72f, s - 2.0f * margin, s * 0.28f - margin, s * 0.18f);
    // The plain rectangle fills in at the rounded upper corners, so that the waterline runs
    // straight to the sides of the tile.
    water.addRect(margin, s * 0.72f, s - 2.0f * margin, s * 0.1f);
    c.fill(water, darken(kNight, 0.35f));
    if (!small) {
        for (int i = 0; i < 3; ++i) {
            const float y = s * (0.77f + 0.06f * static_cast<float>(i));
            // The ripples narrow and fade as they near the bottom: half widths of 0.12, 0.09 and
            // 0.06 of the side, with alphas of 0.55, 0.42 and 0.29.
            const float half = s * (0.12f - 0.03f * static_cast<float>(i));
            Path ripple;
            ripple.addLine({s * 0.5f - half, y}, {s * 0.5f + half, y}, s * 0.022f);
            c.fill(ripple, withAlpha(kGold, 0.55f - 0.13f * static_cast<float>(i)));
        }
    }

    // The lantern: a round paper body with a cap and a foot, lit from inside.
    const Vec2 centre{s * 0.5f, s * 0.44f};
    // The glow comes before the string, cap, foot and body, so that it lies behind them and lights
    // only the tile and water.
    c.glow(centre, s * 0.42f, kGold, 0.45f);
    Path string;
    string.addLine({centre.x, margin}, {centre.x, s * 0.2f}, std::max(1.0f, s * 0.016f));
    c.fill(string, withAlpha(kPaper, 0.6f));
    Path cap;
    cap.addRoundRect(s * 0.4f, s * 0.18f, s * 0.2f, s * 0.06f, s * 0.02f);
    Path foot;
    foot.addRoundRect(s * 0.4f, s * 0.64f, s * 0.2f, s * 0.06f, s * 0.02f);
    c.fill(cap, darken(kEmber, 0.45f));
    c.fill(foot, darken(kEmber, 0.45f));
    Path body;
    body.addEllipse(centre, s * 0.22f, s * 0.22f);
    c.fill(body, [&](float x, float y) {
        const float dx = (x - centre.x) / (s * 0.22f);
        const float dy = (y - centre.y) / (s * 0.22f);
        // The squared distance keeps the middle bright for longer: halfway to the rim d is 0.25,
        // so only 0.2 of the ember is mixed in, against 0.8 at the rim itself.
        const float d = std::min(1.0f, dx * dx + dy * dy);
        return mix(lighten(kGold, 0.45f), kEmber, d * 0.8f);
    });
    if (!small) {
        // The ribs of the paper.
        for (const float k : {-0.55f, 0.0f, 0.55f}) {
            Path rib;
            rib.addEllipse(centre, s * 0.22f * std::abs(k) + s * 0.012f, s * 0.215f);
            rib.addEllipse(centre, std::max(0.0f, s * 0.22f * std::abs(k) - s * 0.006f), s * 0.205f,
                           true);
            if (k != 0.0f) c.fill(rib, withAlpha(kEmber, 0.35f));
        }
        Path rim;
        rim.addEllipse(centre, s * 0.22f, s * 0.22f);
        rim.addEllipse(centre, s * 0.205f, s * 0.205f, true);
        c.fill(rim, withAlpha(darken(kEmber, 0.3f), 0.6f));
    }
    // A thin paper edge round the tile.
    if (!small) {
        Path edge;
        edge.addRoundRect(margin, margin, s - 2.0f * margin, s - 2.0f * margin, s * 0.18f);
        // The line never gets thinner than one pixel: at 32 the share would be 0.38 and is raised
        // to 1, at 256 it is about 3.
        const float w = std::max(1.0f, s * 0.012f);
        // The inner outline's corner radius shrinks by the same width as its inset, which keeps
        // the edge equally thick round the corners.
        edge.addRoundRect(margin + w, margin + w, s - 2.0f * (margin + w), s - 2.0f * (margin + w),
                          s * 0.18f - w, true);
        c.fill(edge, withAlpha(kPaper, 0.35f));
    }
    return c;
}

// On failure, error tells the cause and the files already written for smaller sizes stay in place.
// Folders that exist are reused, since create_directories does not report them as an error.
bool IconPainter::writeTheme(const std::filesystem::path& dir, const std::string& name,
                             std::string& error) {
    for (const int size : sizes()) {
        const std::string n = std::to_string(size);
        const std::filesystem::path folder = dir / (n + "x" + n) / "apps";
        std::error_code ec;
        std::filesystem::create_directories(folder, ec);
        if (ec) {
            error = folder.string() + ": cannot create the folder: " + ec.message();
            return false;
        }
        const Canvas c = paint(size);
        if (!PngCodec::write(folder / (name + ".png"), {size, size, 4, c.rgba8()}, error))
            return false;
    }
    return true;
}

}  // namespace assetgen

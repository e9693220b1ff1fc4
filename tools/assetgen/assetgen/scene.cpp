/*
 * Prepares what the scenery functions share: it casts the palette into roles, picks the sky
 * gradient and daylight from the time of day, and seeds the random stream and the noise from the
 * slot name, so a slot repeats exactly. skyAt() and distance() then answer from those values
 * without changing them. The canvas and the entry are held by reference and must outlive the
 * scene.
 */
#include "assetgen/scene.h"

#include <algorithm>

namespace assetgen {

namespace {

// Short palettes wrap around: with three colours, index 3 gives the first again. An empty one
// gives a dark bluish grey.
Color pick(const std::vector<Color>& palette, size_t i) {
    return palette.empty() ? Color{0.2f, 0.2f, 0.25f, 1.0f} : palette[i % palette.size()];
}

}  // namespace

Scene::Scene(Canvas& c, const BackgroundEntry& s)
    : canvas(c),
      entry(s),
      w(static_cast<float>(c.width())),
      h(static_cast<float>(c.height())),
      horizonY(0.5f * h),
      night(s.timeOfDay == "night" || s.timeOfDay == "deep_night"),
      fogged(s.timeOfDay == "fog" || s.has("fog")),
      rng(Rng::forName(s.slot)),
      noise(hashName(s.slot) ^ 0x5eedull) {
    const auto& p = s.palette;
    sky = pick(p, 0);
    warm = pick(p, 1);
    light = p.empty() ? Color{1, 0.9f, 0.7f, 1}
                      : *std::max_element(p.begin(), p.end(), [](Color a, Color b) {
                            return luminance(a) < luminance(b);
                        });
    dark = p.empty() ? Color{0.05f, 0.05f, 0.07f, 1}
                     : *std::min_element(p.begin(), p.end(), [](Color a, Color b) {
                           return luminance(a) < luminance(b);
                       });
    mid = pick(p, 3);
    // Bluest means the largest blue minus red, not the most blue: 0.5 - 0.2 beats 0.9 - 0.7.
    cool = p.empty() ? sky : *std::max_element(p.begin(), p.end(), [](Color a, Color b) {
        return (a.b - a.r) < (b.b - b.r);
    });

    const std::string& t = s.timeOfDay;
    // Stops run from the top of the sky (0) to the horizon (1). skyAt() pairs them with the
    // colours by index, so both lists need the same length and the stops must rise.
    if (t == "dusk") {
        ambient = 0.45f;
        skyStops = {0.0f, 0.45f, 0.8f, 1.0f};
        skyColors = {mix(sky, dark, 0.55f), sky, mix(sky, warm, 0.7f), mix(warm, light, 0.55f)};
    } else if (t == "night") {
        ambient = 0.18f;
        skyStops = {0.0f, 0.6f, 1.0f};
        skyColors = {mix(dark, sky, 0.25f), mix(dark, sky, 0.75f), mix(sky, mid, 0.35f)};
    } else if (t == "deep_night") {
        ambient = 0.08f;
        skyStops = {0.0f, 1.0f};
        skyColors = {shade(dark, 0.7f), mix(dark, sky, 0.8f)};
    } else if (t == "dawn") {
        ambient = 0.7f;
        skyStops = {0.0f, 0.4f, 0.78f, 1.0f};
        skyColors = {mix(cool, dark, 0.3f), mix(cool, sky, 0.45f), sky, mix(sky, light, 0.75f)};
    } else if (t == "fog") {
        ambient = 0.8f;
        skyStops = {0.0f, 1.0f};
        skyColors = {mix(warm, sky, 0.5f), mix(sky, light, 0.6f)};
    } else {  // morning, afternoon
        ambient = 0.9f;
        skyStops = {0.0f, 1.0f};
        skyColors = {mix(sky, cool, 0.4f), mix(sky, light, 0.6f)};
    }
    // The last colour is the sky at the horizon, so far things fade into what stands behind them.
    haze = skyColors.back();
    if (fogged) haze = mix(haze, light, 0.35f);
}

Color Scene::skyAt(float y) const {
    // The maximum avoids dividing by a zero horizon. Below the horizon t stays at 1, the last
    // colour.
    const float t = clamp01(y / std::max(horizonY, 1.0f));
    for (size_t i = 1; i < skyStops.size(); ++i) {
        if (t <= skyStops[i]) {
            const float span = skyStops[i] - skyStops[i - 1];
            // At dusk t = 0.6 lies between 0.45 and 0.8, so u is 0.15 / 0.35, about 0.43, before
            // smoothing.
            const float u = span > 0.0f ? (t - skyStops[i - 1]) / span : 0.0f;
            return mix(skyColors[i - 1], skyColors[i], smoothstep(0.0f, 1.0f, u));
        }
    }
    return skyColors.back();
}

Color Scene::distance(Color c, float far) const {
    // Even at the horizon a thing keeps 40% of its own colour, or 5% in fog, so its outline still
    // shows.
    const float f = clamp01(far) * (fogged ? 0.95f : 0.6f);
    return withAlpha(mix(c, haze, f), c.a);
}

}  // namespace assetgen

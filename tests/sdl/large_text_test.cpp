// The reader's large text setting: every line of the committed story (read
// now, so that a rewritten story is checked as it stands), laid out as the
// window lays out the page line, at the large size with the real font, fits
// the page label's rectangle.
#include <SDL_ttf.h>
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/utf.h"
#include "frontends/sdl/font_file.h"
#include "frontends/sdl/glyph_atlas.h"
#include "frontends/drawing/text_layout.h"
#include "sdl/sdl_test_support.h"

namespace {

namespace fs = std::filesystem;
namespace sdl = frontends::sdl;
using nlohmann::json;

json componentOf(const json& layout, const std::string& object, const std::string& type) {
    for (auto& o : layout["objects"])
        if (o["name"] == object)
            for (auto& c : o["components"])
                if (c["type"] == type) return c;
    return nullptr;
}

json objectOf(const json& layout, const std::string& object) {
    for (auto& o : layout["objects"])
        if (o["name"] == object) return o;
    return nullptr;
}

}  // namespace

TEST(LargeText, EveryLineOfTheStoryFitsThePageLabelAtTheLargeSize) {
    sdltest::useDummyDevices();
    auto font = sdl::findJapaneseFont();
    ASSERT_TRUE(font) << "no Japanese font; install fonts-noto-cjk";
    std::ifstream in(fs::path(LUMITERA_DATA_DIR) / "layouts" / "Main.json");
    const json layout = json::parse(in);
    const json label = componentOf(layout, "qLabel", "Label");
    const json comforts = componentOf(layout, "Comforts", "Comforts");
    ASSERT_FALSE(label.is_null());
    ASSERT_FALSE(comforts.is_null());
    const float normal = label.value("fontSize", 48.0f);
    const float large = comforts.value("largeFontSize", 0.0f);
    EXPECT_GT(large, normal * 1.1f) << "large text is hardly larger";
    const auto rect = objectOf(layout, "qLabel")["rect"];
    const float width = rect[2], height = rect[3];

    ASSERT_EQ(TTF_Init(), 0) << TTF_GetError();
    sdl::GlyphAtlas metrics(nullptr, std::make_shared<sdl::FontFace>(*font), static_cast<int>(std::lround(large)));
    ASSERT_TRUE(metrics.ok());
    const float unit = large / static_cast<float>(metrics.pixelSize());
    frontends::TextStyle style;
    style.fontSize = large;
    style.lineSpacing = label.value("lineSpacing", 1.4f);
    style.lineBreaking = label.value("lineBreaking", false);
    style.phrases = label.value("phraseBreaking", false);
    style.width = width;

    int lines = 0;
    float tallest = 0;
    for (int day = 1; day <= 4; ++day) {
        std::ifstream script(fs::path(LUMITERA_DATA_DIR) / ("Bun0" + std::to_string(day) + ".txt"));
        for (std::string line; std::getline(script, line); ++lines) {
            if (!line.empty() && line.back() == '\r') line.pop_back();
            const std::u16string text = engine::utf8ToUtf16Lossy(line);
            const auto letters =
                frontends::layoutText(text, style, [&](char32_t cp) { return metrics.advance(cp) * unit; });
            float bottom = 0;
            for (auto& l : letters) {
                const float right = l.x + metrics.advance(l.codePoint) * unit;
                EXPECT_LE(right, width + 0.5f) << "day " << day << ", line " << lines << ": " << line;
                bottom = std::max(bottom, l.y + static_cast<float>(metrics.height()) * unit);
            }
            EXPECT_LE(bottom, height) << "day " << day << ", line " << lines << ": " << line;
            tallest = std::max(tallest, bottom);
        }
    }
    EXPECT_EQ(lines, 2205);
    std::cout << "tallest line at " << large << " px: " << tallest << " of " << height << " px\n";
}

// The page line at its larger sizes: every line of the committed story (read
// now, so that a rewritten story is checked as it stands), laid out as the
// window lays out the page line with the real font, fits the page label's
// rectangle at the large text setting's size, and the reading arrangement's
// rectangle at its largest size (the canvas shown small, a phone turned
// sideways).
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

// Gives the first component of that type on an object of that name, or a JSON null, which the test
// checks with is_null before reading from it.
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

struct Arrangement {
    const char* name;
    float size, lineSpacing, width, height;
};

// Every line of the four days laid out in `a`; returns the lines read.
int layOutEveryLine(const sdl::FontFile& face, const json& label, const Arrangement& a) {
    sdl::GlyphAtlas metrics(nullptr, std::make_shared<sdl::FontFace>(face), static_cast<int>(std::lround(a.size)));
    EXPECT_TRUE(metrics.ok());
    if (!metrics.ok()) return 0;
    const float unit = a.size / static_cast<float>(metrics.pixelSize());
    frontends::TextStyle style;
    style.fontSize = a.size;
    style.lineSpacing = a.lineSpacing;
    style.lineBreaking = label.value("lineBreaking", false);
    style.phrases = label.value("phraseBreaking", false);
    style.width = a.width;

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
                EXPECT_LE(right, a.width + 0.5f) << "day " << day << ", line " << lines << ": " << line;
                bottom = std::max(bottom, l.y + static_cast<float>(metrics.height()) * unit);
            }
            EXPECT_LE(bottom, a.height) << "day " << day << ", line " << lines << ": " << line;
            tallest = std::max(tallest, bottom);
        }
    }
    std::cout << a.name << ": tallest line at " << a.size << " px: " << tallest << " of " << a.height << " px\n";
    return lines;
}

}  // namespace

TEST(LargeText, EveryLineOfTheStoryFitsThePageLabelAtEachLargerSize) {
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
    // The reading arrangement as the layout gives it (Comforts' defaults
    // where it gives none).
    const json reading = comforts.value("readingText", json::array({60, 1222, 960, 460}));
    const float readingSize = comforts.value("readingFontSize", 70.0f);
    EXPECT_GE(readingSize * 411.0f / 1920.0f, 14.0f)
        << "the reading size cannot give 14-point letters on a phone turned sideways";

    ASSERT_EQ(TTF_Init(), 0) << TTF_GetError();
    const Arrangement cases[] = {
        {"large text", large, label.value("lineSpacing", 1.4f), rect[2], rect[3]},
        {"reading", readingSize, comforts.value("readingLineSpacing", 1.25f), reading[2], reading[3]},
    };
    for (const Arrangement& a : cases) {
        SCOPED_TRACE(a.name);
        EXPECT_EQ(layOutEveryLine(*font, label, a), 2205);
    }
}

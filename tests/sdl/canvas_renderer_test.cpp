// What the canvas looks like, read back from the software renderer.
#include "frontends/sdl/canvas_renderer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "engine/image.h"
#include "engine/label.h"
#include "engine/letter_effects.h"
#include "frontends/sdl/font_file.h"
#include "frontends/sdl/offscreen_canvas.h"
#include "sdl/sdl_test_support.h"
#include "support/engine_fixture.h"

namespace {

namespace sdl = frontends::sdl;

// Each test gets a fresh engine and a canvas drawn off screen. The order is the same throughout:
// show a layout, draw, then read pixels back. A change to a component reaches the pixels at the
// next draw, so a test that alters one must draw again before it looks.
class CanvasTest : public ::testing::Test {
protected:
    void SetUp() override {
        sdltest::useDummyDevices();
        auto font = sdl::findJapaneseFont();
        ASSERT_TRUE(font) << "no Japanese font; install fonts-noto-cjk";
        assets = sdltest::scratchDir("assets");
        // The picture is written before the canvas is given its directory, so it is there whenever
        // the canvas comes to read it.
        sdltest::writeSwatch(assets / "swatch.png");
        std::string error;
        canvas = sdl::OffscreenCanvas::create(*font, assets, error);
        ASSERT_TRUE(canvas) << error;
    }
    void TearDown() override { std::filesystem::remove_all(assets); }

    engine::Object& object(const char* name) {
        engine::Object* o = f.engine.find(name);
        EXPECT_NE(o, nullptr) << name;
        return *o;
    }

    // Sum of the red channel over the cell of each letter of a label.
    std::vector<double> inkPerLetter(const char* name) {
        engine::Object& o = object(name);
        auto* label = o.getComponent<engine::Label>();
        const engine::Rect r = o.worldRect();
        // The letters are laid out in a box of the label's size and their positions are relative
        // to it, hence r.x and r.y added below. The sums go straight to pixel coordinates, which
        // needs a canvas drawn at one pixel to the unit.
        const auto& letters = canvas->canvas().layoutOf(*label, r.w, r.h);
        // A cell is one font size wide and one line tall: a size of 40 with a spacing of 1.5 would
        // give 40 by 60 pixels.
        const float pitch = label->fontSize() * label->lineSpacing();
        std::vector<double> ink;
        for (std::size_t i = 0; i < letters.size(); ++i) {
            const int x0 = static_cast<int>(r.x + letters[i].x);
            const int y0 = static_cast<int>(r.y + letters[i].y);
            // Red counts as ink only while the ground under the text has none; the checks for
            // exactly 0 on hidden letters rest on that.
            double sum = 0;
            for (int y = y0; y < y0 + static_cast<int>(pitch); ++y)
                for (int x = x0; x < x0 + static_cast<int>(label->fontSize()); ++x)
                    sum += canvas->pixel(x, y).r;
            ink.push_back(sum);
        }
        return ink;
    }

    // Two steps of 255 are allowed in each channel for rounding in the blend. Alpha is not
    // compared.
    static void expectColour(SDL_Color got, int r, int g, int b, const std::string& what) {
        EXPECT_NEAR(got.r, r, 2) << what;
        EXPECT_NEAR(got.g, g, 2) << what;
        EXPECT_NEAR(got.b, b, 2) << what;
    }

    testsupport::EngineFixture f;
    std::filesystem::path assets;
    std::unique_ptr<sdl::OffscreenCanvas> canvas;
};

TEST_F(CanvasTest, HalfRevealedLineDrawsTheFirstLettersTheCurrentOnePartlyAndNothingAfter) {
    sdltest::show(f.engine, "Letters");
    engine::Object& line = object("Line");
    auto* limiter = line.addComponent<engine::LetterLimiter>();
    auto* fader = line.addComponent<engine::LetterFader>();
    // A count of 4 shows positions 0 to 3, and the fader then holds position 3 at 128 of 255, so
    // the last letter shown is the one half drawn.
    limiter->setCount(4);
    fader->set(3, 128);
    canvas->draw(f.engine);

    auto ink = inkPerLetter("Line");
    ASSERT_EQ(ink.size(), 6u);
    // A floor on the reference letter: without it, a line that drew nothing would pass the
    // comparisons with ink[0] that follow.
    ASSERT_GT(ink[0], 10000);
    EXPECT_NEAR(ink[1], ink[0], ink[0] * 0.01);
    EXPECT_NEAR(ink[2], ink[0], ink[0] * 0.01);
    EXPECT_NEAR(ink[3] / ink[0], 128.0 / 255.0, 0.05);
    EXPECT_EQ(ink[4], 0);
    EXPECT_EQ(ink[5], 0);

    // The fader's opacity is of the label's: a label made transparent (a bad
    // end's line under its card) draws nothing, the letter being revealed too.
    auto* label = line.getComponent<engine::Label>();
    // The label's own colour is kept so that it can be put back before the last part of the test.
    const engine::Color own = label->color();
    label->setColor({own.r, own.g, own.b, 0.0f});
    canvas->draw(f.engine);
    for (const double v : inkPerLetter("Line")) EXPECT_EQ(v, 0);
    label->setColor({own.r, own.g, own.b, 0.5f});
    canvas->draw(f.engine);
    ink = inkPerLetter("Line");
    // With the label at 0.5 the first letter has half its ink and the fourth 0.5 * 0.502, about a
    // quarter, so the ratio stays 0.502. A fader that replaced the label's opacity would give a
    // ratio near 1.
    EXPECT_NEAR(ink[3] / ink[0], 128.0 / 255.0, 0.05);
    label->setColor(own);

    // The reveal stopped: both effects off, the whole line in its own colour.
    limiter->setEnabled(false);
    // Turning the limiter off brings back positions 4 and 5; turning the fader off brings position
    // 3 back to full strength.
    fader->setEnabled(false);
    canvas->draw(f.engine);
    ink = inkPerLetter("Line");
    for (std::size_t i = 1; i < ink.size(); ++i) EXPECT_NEAR(ink[i], ink[0], ink[0] * 0.01) << i;
}

TEST_F(CanvasTest, ABreakTheLabelInsertsTakesNoLetterPosition) {
    sdltest::show(f.engine, "Letters");
    engine::Object& wrapped = object("Wrapped");
    auto* label = wrapped.getComponent<engine::Label>();
    const auto& letters = canvas->canvas().layoutOf(*label, wrapped.worldRect().w, wrapped.worldRect().h);
    ASSERT_EQ(letters.size(), 10u);
    EXPECT_GT(letters[5].y, letters[4].y) << "the text should wrap after five letters";
    // Had the inserted break taken a position, the first letter of the second line would have
    // index 6.
    EXPECT_EQ(letters[5].index, 5u);

    auto* limiter = wrapped.addComponent<engine::LetterLimiter>();
    // The count ends exactly at the wrap, so the first line is full and the second still empty.
    limiter->setCount(5);
    canvas->draw(f.engine);
    auto ink = inkPerLetter("Wrapped");
    for (int i = 0; i < 5; ++i) EXPECT_GT(ink[i], 1000) << i;
    for (int i = 5; i < 10; ++i) EXPECT_EQ(ink[i], 0) << i;

    // One more must show a letter. If the break were counted, it would use up the sixth position
    // and ink[5] would still be 0.
    limiter->setCount(6);
    canvas->draw(f.engine);
    ink = inkPerLetter("Wrapped");
    EXPECT_GT(ink[5], 1000) << "the sixth position is the second line's first letter";
    EXPECT_EQ(ink[6], 0);
}

TEST_F(CanvasTest, OverlayAlphaDarkensThePictureClampedToZeroAndOne) {
    sdltest::show(f.engine, "Overlay");
    auto* shade = object("FadeOut").getComponent<engine::Image>();
    struct Case {
        float alpha;
        double kept;  // share of the picture's colour left under the overlay
    };
    // The values outside 0 to 1 must look like the nearer end. For 0.25 the picture keeps 0.75, so
    // 204, 153, 102 become 153, 115, 77.
    for (Case c : {Case{0.5f, 0.5}, Case{0.0f, 1.0}, Case{-0.5f, 1.0}, Case{1.0f, 0.0},
                   Case{1.7f, 0.0}, Case{0.25f, 0.75}}) {
        shade->setColor({0, 0, 0, c.alpha});
        // The cases need each draw to start from a clean picture: after the black of alpha 1.0,
        // the last case must show three quarters of the colour again.
        canvas->draw(f.engine);
        const std::string what = "overlay alpha " + std::to_string(c.alpha);
        expectColour(canvas->pixel(500, 500), static_cast<int>(std::lround(204 * c.kept)),
                     static_cast<int>(std::lround(153 * c.kept)),
                     static_cast<int>(std::lround(102 * c.kept)), what);
        expectColour(canvas->pixel(500, 1500), 204, 153, 102, what + ", outside the overlay");
    }
}

TEST_F(CanvasTest, PicturesSlidersAndDrawingOrder) {
    sdltest::show(f.engine, "Overlay");
    canvas->draw(f.engine);
    // The picture file, modulated by the material colour.
    expectColour(canvas->pixel(10, 1050), 255, 0, 0, "white half of the swatch, tinted red");
    // Modulation multiplies, so black stays black whatever the tint.
    expectColour(canvas->pixel(90, 1050), 0, 0, 0, "black half of the swatch");
    // A quarter of the slider is filled; the rest is its track.
    expectColour(canvas->pixel(50, 1220), 0, 255, 0, "slider fill");
    EXPECT_LT(canvas->pixel(300, 1220).g, 200) << "slider track";
    // Inactive objects draw nothing.
    expectColour(canvas->pixel(550, 1050), 204, 153, 102, "inactive object");
    // Later objects are drawn over earlier ones, kept objects over the screen.
    expectColour(canvas->pixel(850, 1050), 0, 255, 0, "later object over earlier one");
    // Kept and the later object share a place. Keeping one across loads moves it to the end of the
    // drawing order at once, with no load needed.
    f.engine.keepAcrossLoads(object("Kept"));
    canvas->draw(f.engine);
    expectColour(canvas->pixel(850, 1050), 255, 0, 0, "kept object over the screen");
}

TEST_F(CanvasTest, ADisabledPictureDrawsNothing) {
    sdltest::show(f.engine, "Overlay");
    // The component is switched off, not its object, which stays active; the picture beneath must
    // come through at full strength.
    object("FadeOut").getComponent<engine::Image>()->setEnabled(false);
    canvas->draw(f.engine);
    expectColour(canvas->pixel(500, 500), 204, 153, 102, "disabled overlay");
}

}  // namespace

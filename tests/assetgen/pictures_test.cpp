// The pictures as the front-end will load them: sizes, whether they are opaque, where they
// are see-through, and that each slot is its own picture.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <map>
#include <string>

#include "assetgen/figure_painter.h"
#include "assetgen/figure_rig.h"
#include "assetgen/png_codec.h"
#include "assetgen/ui_painter.h"
#include "assetgen_test_support.h"

namespace assetgen {
namespace {

class PicturesTest : public ::testing::Test {
  protected:
    PngImage make(const std::string& name) {
        std::string error;
        EXPECT_TRUE(makeOnly(jobs_, {name}, dir_.path(), error)) << error;
        const auto img = PngCodec::read(dir_.path() / (name + ".png"), error);
        EXPECT_TRUE(img) << name << ": " << error;
        return img.value_or(PngImage{});
    }

    static std::uint8_t alphaAt(const PngImage& img, int x, int y) {
        return img.pixels[(static_cast<std::size_t>(y) * img.width + x) * 4 + 3];
    }

    static int maxAlpha(const PngImage& img) {
        int m = 0;
        for (std::size_t i = 3; i < img.pixels.size(); i += 4)
            m = std::max(m, static_cast<int>(img.pixels[i]));
        return m;
    }

    static double opaqueShare(const PngImage& img) {
        std::size_t n = 0;
        for (std::size_t i = 3; i < img.pixels.size(); i += 4) n += img.pixels[i] > 200;
        return static_cast<double>(n) / static_cast<double>(img.pixels.size() / 4);
    }

    // Mean absolute difference per channel value, 0..255.
    static double difference(const PngImage& a, const PngImage& b) {
        if (a.pixels.size() != b.pixels.size()) return 255.0;
        double sum = 0.0;
        for (std::size_t i = 0; i < a.pixels.size(); ++i)
            sum += std::abs(a.pixels[i] - b.pixels[i]);
        return sum / static_cast<double>(a.pixels.size());
    }

    std::vector<AssetJob> jobs_ = AssetPlan::jobsFor(committedSheet());
    ScratchDir dir_;
};

TEST_F(PicturesTest, BackgroundsFillTheCanvasOpaque) {
    const PngImage a = make("Haikei03");
    EXPECT_EQ(a.width, 1080);
    EXPECT_EQ(a.height, 1920);
    EXPECT_EQ(a.channels, 3);
    // Two places are two different pictures, not the same one recoloured.
    EXPECT_GT(difference(a, make("Haikei14")), 12.0);
}

TEST_F(PicturesTest, LivingFiguresStandSolidOnClearGround) {
    const PngImage s04 = make("S04");
    ASSERT_EQ(s04.channels, 4);
    EXPECT_EQ(s04.width, 700);
    EXPECT_EQ(s04.height, 1300);
    EXPECT_EQ(alphaAt(s04, 2, 2), 0) << "the corners are see-through";
    EXPECT_EQ(alphaAt(s04, 697, 1297), 0);
    EXPECT_EQ(alphaAt(s04, 350, 650), 255) << "the body is solid";
    EXPECT_GT(opaqueShare(s04), 0.08);
    EXPECT_GT(difference(s04, make("S05")), 2.0);
}

TEST_F(PicturesTest, TheReturnedAreTranslucent) {
    const PngImage k = make("K08");
    ASSERT_EQ(k.channels, 4);
    EXPECT_EQ(k.width, 700);
    EXPECT_EQ(k.height, 1300);
    // Nothing of a dead woman is fully there, and she thins out toward her feet.
    int bodyMax = 0, feetMax = 0;
    for (int y = 0; y < k.height; ++y)
        for (int x = 0; x < k.width; ++x) {
            const int a = alphaAt(k, x, y);
            if (y < k.height * 7 / 10)
                bodyMax = std::max(bodyMax, a);
            else if (y > k.height * 95 / 100)
                feetMax = std::max(feetMax, a);
        }
    EXPECT_LT(bodyMax, 235);
    EXPECT_GT(bodyMax, 120);
    EXPECT_LT(feetMax, bodyMax * 2 / 3);
}

TEST_F(PicturesTest, TheBloodIsASprayOverClearGround) {
    const PngImage b = make("ChiShibuki");
    ASSERT_EQ(b.channels, 4);
    EXPECT_LE(b.width, 1080);
    EXPECT_LE(b.height, 1920);
    const double covered = 1.0 - [&] {
        std::size_t clear = 0;
        for (std::size_t i = 3; i < b.pixels.size(); i += 4) clear += b.pixels[i] == 0;
        return static_cast<double>(clear) / static_cast<double>(b.pixels.size() / 4);
    }();
    EXPECT_GT(covered, 0.03);
    EXPECT_LT(covered, 0.6);
    // And it is red.
    double r = 0, g = 0;
    for (std::size_t i = 0; i < b.pixels.size(); i += 4)
        if (b.pixels[i + 3] > 128) {
            r += b.pixels[i];
            g += b.pixels[i + 1];
        }
    EXPECT_GT(r, g * 3.0);
}

TEST_F(PicturesTest, InterfacePiecesHaveTheirSizesAndAlpha) {
    const std::map<std::string, std::pair<int, int>> sizes = {
        {"ui_textbox", {1000, 480}}, {"ui_tap", {48, 48}},           {"ui_panel", {900, 820}},
        {"ui_button", {800, 180}},   {"ui_slider_track", {800, 20}}, {"ui_slider_fill", {800, 20}},
        {"ui_result", {1080, 1920}}, {"ui_checkpoint", {80, 80}},
    };
    ASSERT_EQ(UiPainter::pieces().size(), sizes.size());
    for (const auto& [name, size] : sizes) {
        SCOPED_TRACE(name);
        const PngImage img = make(name);
        EXPECT_EQ(img.channels, 4);
        EXPECT_EQ(img.width, size.first);
        EXPECT_EQ(img.height, size.second);
    }
    // The text box is dark glass: the text behind shows through its middle.
    const PngImage box = make("ui_textbox");
    const int middle = alphaAt(box, 500, 240);
    EXPECT_GT(middle, 120);
    EXPECT_LT(middle, 240);
    EXPECT_EQ(alphaAt(box, 0, 0), 0) << "rounded corners";
}

// The head of a figure as painted, cut out by the rig: the square around the head.
struct HeadBox {
    Canvas canvas;
    int x0, y0, size, cx;

    static HeadBox of(const FigureEntry& e) {
        const FigureRig rig = FigureRig::build(e, FigurePainter::kWidth, FigurePainter::kHeight);
        const int size = static_cast<int>(rig.hh * 1.1f);
        return {FigurePainter::paint(e), static_cast<int>(rig.cx) - size / 2,
                static_cast<int>(rig.head.y) - size / 2, size, static_cast<int>(rig.cx)};
    }

    // How far the box differs from its mirror image about the figure's middle, in what is
    // there and in what is dark (hair, eyes, brows); the light falling from one side is
    // left out.
    double asymmetry() const {
        double sum = 0.0;
        for (int y = y0; y < y0 + size; ++y)
            for (int dx = 0; dx < size / 2; ++dx) {
                // The middle runs between pixels cx - 1 and cx.
                const Color a = canvas.at(cx - 1 - dx, y);
                const Color b = canvas.at(cx + dx, y);
                const float darkA = luminance(a) < 0.3f ? a.a : 0.0f;
                const float darkB = luminance(b) < 0.3f ? b.a : 0.0f;
                sum += std::fabs(a.a - b.a) + std::fabs(darkA - darkB);
            }
        return sum / (size * (size / 2));
    }

    double differenceTo(const HeadBox& o) const {
        double sum = 0.0;
        for (int y = y0; y < y0 + size; ++y)
            for (int x = x0; x < x0 + size; ++x) {
                const Color a = canvas.at(x, y);
                const Color b = o.canvas.at(x, y);
                sum += std::fabs(a.r - b.r) + std::fabs(a.g - b.g) + std::fabs(a.b - b.b);
            }
        return sum / (size * size);
    }
};

FigureEntry figureOf(const std::string& slot) {
    static const CastSheet sheet = committedSheet();
    for (const FigureEntry& f : sheet.figures())
        if (f.slot == slot) return f;
    throw std::runtime_error("no " + slot);
}

TEST(FigureFaces, EachExpressionChangesTheFace) {
    FigureEntry e = figureOf("S03");
    e.view = "front";
    e.expression = "neutral";
    const HeadBox neutral = HeadBox::of(e);
    for (const char* expression : {"smile", "grin", "fear", "anger", "grief", "sad", "stern"}) {
        SCOPED_TRACE(expression);
        e.expression = expression;
        EXPECT_GT(HeadBox::of(e).differenceTo(neutral), 0.004) << "the face did not change";
    }
}

TEST(FigureFaces, AThreeQuarterHeadIsTurnedAndAFrontOneIsNot) {
    // A bob and glasses are the same on both sides, so only the turn can make a
    // head lopsided.
    FigureEntry e = figureOf("S03");
    e.pose = "standing";
    e.expression = "neutral";
    e.view = "front";
    const double front = HeadBox::of(e).asymmetry();
    e.view = "three_quarter";
    const double turned = HeadBox::of(e).asymmetry();
    EXPECT_LT(front, 0.03);
    EXPECT_GT(turned, front * 3.0);
    // The double turned back over its shoulder shows a face; from behind it would not.
    FigureEntry half = figureOf("S10");
    const HeadBox over = HeadBox::of(half);
    half.view = "back";
    EXPECT_GT(over.differenceTo(HeadBox::of(half)), 0.02) << "no face turned toward the viewer";
}

TEST(FigureFaces, TheCastIsToldApartByTheirHeads) {
    // Every two living people of the S layer differ at the head, not only in colour.
    const std::vector<std::string> slots = {"S01", "S02", "S03", "S04", "S05", "S06", "S08", "S11"};
    std::vector<HeadBox> heads;
    for (const auto& s : slots) heads.push_back(HeadBox::of(figureOf(s)));
    for (std::size_t i = 0; i < heads.size(); ++i)
        for (std::size_t j = i + 1; j < heads.size(); ++j)
            EXPECT_GT(heads[i].differenceTo(heads[j]), 0.03) << slots[i] << " and " << slots[j];
}

}  // namespace
}  // namespace assetgen

// The choice panel of the page layout, drawn with the real font and pictures,
// with every question and answer of the committed story (read now, so that
// a rewritten story is checked as it stands).
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "engine/label.h"
#include "engine/utf.h"
#include "frontends/sdl/assets_dir.h"
#include "frontends/sdl/font_file.h"
#include "frontends/sdl/glyph_atlas.h"
#include "frontends/sdl/offscreen_canvas.h"
#include "sdl/sdl_test_support.h"
#include "support/engine_fixture.h"

namespace {

namespace fs = std::filesystem;
namespace sdl = frontends::sdl;
using nlohmann::json;

struct Choice {
    std::string marker, question, answer1, answer2;
};

// Keeps the rows that split into exactly four cells and passes over the rest without a message. A
// file that does not open gives an empty list, which the question test catches by asking for at
// least 40.
std::vector<Choice> committedChoices() {
    std::ifstream in(fs::path(LUMITERA_DATA_DIR) / "Sentaku.tsv");
    std::vector<Choice> out;
    for (std::string line; std::getline(in, line);) {
        // With CRLF line ends getline leaves the \r behind, and it would become a last letter of
        // the second answer.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        std::vector<std::string> f;
        std::stringstream s(line);
        // A tab at the very end adds no empty cell: three cells each followed by a tab give a size
        // of three, so such a row is dropped as well.
        for (std::string cell; std::getline(s, cell, '\t');) f.push_back(cell);
        if (f.size() == 4) out.push_back({f[0], f[1], f[2], f[3]});
    }
    return out;
}

// The panel and everything in it, as the page layout has them, shown.
std::string panelLayout() {
    std::ifstream in(fs::path(LUMITERA_DATA_DIR) / "layouts" / "Main.json");
    json main = json::parse(in);
    json panel;
    for (auto& o : main["objects"])
        if (o["name"] == "Sentaku") panel = o;
    EXPECT_FALSE(panel.is_null()) << "the page layout has no Sentaku";
    // Only what draws: the game's own components are not registered here.
    std::function<void(json&)> strip = [&](json& o) {
        // An object without components ends up with an empty array: operator[] adds a null there,
        // and a loop over null does nothing.
        json keep = json::array();
        for (auto& c : o["components"])
            if (c["type"] == "Image" || c["type"] == "Label") keep.push_back(c);
        o["components"] = keep;
        // Taken off the panel and each object below it, so that parts the layout starts switched
        // off can be found by name and drawn.
        o.erase("active");
        if (o.contains("children"))
            for (auto& child : o["children"]) strip(child);
    };
    strip(panel);
    // The outer braces hold one string and its value and so make an object; json::array keeps the
    // one panel in a list.
    return json{{"objects", json::array({panel})}}.dump();
}

bool isHiragana(char16_t c) { return c >= 0x3041 && c <= 0x309F; }
bool isKanji(char16_t c) { return c >= 0x4E00 && c <= 0x9FFF; }
bool endsASentenceOrClause(char16_t c) {
    return std::u16string_view(u"。、？！?!").find(c) != std::u16string_view::npos;
}
// Between two phrases: after a run of kana, where a word in kanji or katakana
// begins (an honorific お or ご belongs to the word it precedes).
bool betweenPhrases(std::u16string_view t, std::size_t i) {
    // Needs 0 < i < t.size(), as it reads both sides of the break. In はお願い, i = 1 is a break,
    // since お stands after は and before a kanji; i = 2 is none, since お would be cut off from 願.
    const char16_t prev = t[i - 1], cur = t[i];
    const bool prefixBefore = (prev == u'お' || prev == u'ご') && isKanji(cur);
    const bool prefixAfter = (cur == u'お' || cur == u'ご') && i + 1 < t.size() && isKanji(t[i + 1]);
    // The list refuses a break before small kana, ー and closing marks, which must not begin a
    // line: in です。 the 。 is no hiragana, so without the list a break before it would pass.
    return isHiragana(prev) && ((!isHiragana(cur) && !prefixBefore) || prefixAfter) &&
           std::u16string_view(u"ゃゅょっぁぃぅぇぉーァィゥェォッャュョ、。」』）？！").find(cur) ==
               std::u16string_view::npos;
}

// Finds text by comparing pictures: SetUp draws the panel once with its texts empty, and whatever
// differs from that picture after a text is set is the text's ink. The letters' places come
// separately, from the canvas's own layout, so that drawn pixels can be held against laid-out
// lines.
class ChoicePanel : public ::testing::Test {
protected:
    void SetUp() override {
        sdltest::useDummyDevices();
        auto font = sdl::findJapaneseFont();
        ASSERT_TRUE(font) << "no Japanese font; install fonts-noto-cjk";
        std::string error;
        canvas = sdl::OffscreenCanvas::create(*font, sdl::defaultAssetsDir(), error);
        ASSERT_TRUE(canvas) << error;
        ASSERT_TRUE(fs::exists(sdl::defaultAssetsDir() / "ui_panel.png")) << "the pictures are not built";
        f.layout("Panel", panelLayout());
        f.engine.boot("Panel");
        for (const char* n : {"Sentaku", "SentakuTxt", "Sentaku1", "Sentaku2", "SentakuAns1", "SentakuAns2"})
            ASSERT_NE(f.engine.find(n), nullptr) << n;
        // Emptied before the blank picture is taken; a text left in would be part of the reference
        // and hide the ink drawn over it.
        for (const char* n : {"SentakuTxt", "SentakuAns1", "SentakuAns2"}) setText(n, "");
        blank = picture();
        // Has no renderer because it is asked just for advances. Its size of 46 is the divisor in
        // widthOf and checkLines, so the three must change together.
        metrics = std::make_unique<sdl::GlyphAtlas>(nullptr, std::make_shared<sdl::FontFace>(*font), 46);
    }

    engine::Rect rectOf(const char* name) { return f.engine.find(name)->worldRect(); }
    engine::Label& label(const char* name) { return *f.engine.find(name)->getComponent<engine::Label>(); }
    void setText(const char* name, const std::string& text) { label(name).setText(text); }

    // The canvas rows from the panel's top to its bottom, and a margin of
    // rows beyond (nothing else on the canvas draws text).
    std::vector<std::uint32_t> picture() {
        canvas->draw(f.engine);
        // As large as the whole canvas, so that y * 1080 + x holds for any row; rows outside kFrom
        // to kTo stay 0 in every picture and never count as ink.
        std::vector<std::uint32_t> px(1080 * 1920, 0);
        for (int y = kFrom; y < kTo; ++y)
            for (int x = 0; x < 1080; ++x) {
                const SDL_Color c = canvas->pixel(x, y);
                px[static_cast<std::size_t>(y * 1080 + x)] = std::uint32_t{c.r} << 16 | std::uint32_t{c.g} << 8 | c.b;
            }
        return px;
    }
    static constexpr int kFrom = 440, kTo = 1420;
    static int luma(std::uint32_t p) { return static_cast<int>(((p >> 16 & 255) * 3 + (p >> 8 & 255) * 6 + (p & 255)) / 10); }

    // The top row of the rule under the question, as the panel's picture draws it.
    int separatorRow() {
        const engine::Rect panel = rectOf("Sentaku");
        const int x = static_cast<int>(panel.x) + 150;
        // Goes down one column, 150 pixels in from the left edge, to the first row brighter by
        // more than 6 than the row three above. Over three rows a soft edge adds up: a rise of 3 a
        // row makes 9, where neighbours would differ by 3.
        for (int y = static_cast<int>(panel.y) + 40; y < static_cast<int>(panel.y + panel.h) - 40; ++y)
            if (luma(blank[static_cast<std::size_t>(y * 1080 + x)]) >
                luma(blank[static_cast<std::size_t>((y - 3) * 1080 + x)]) + 6)
                return y;
        ADD_FAILURE() << "no rule found in the panel's picture";
        return 0;
    }

    struct Ink {
        // Starts inside out, so that the first differing pixel sets all four edges; both ends are
        // inclusive, and right stays -1 while there is no ink.
        int left = 1080, top = 1920, right = -1, bottom = -1;
        bool any() const { return right >= 0; }
    };
    // Where the picture differs from the blank panel, in the canvas rows [from, to).
    static Ink inkBetween(const std::vector<std::uint32_t>& a, const std::vector<std::uint32_t>& b, int from, int to) {
        Ink ink;
        for (int y = from; y < to; ++y)
            for (int x = 0; x < 1080; ++x)
                if (a[static_cast<std::size_t>(y * 1080 + x)] != b[static_cast<std::size_t>(y * 1080 + x)]) {
                    ink.left = std::min(ink.left, x);
                    ink.right = std::max(ink.right, x);
                    ink.top = std::min(ink.top, y);
                    ink.bottom = std::max(ink.bottom, y);
                }
        return ink;
    }

    float widthOf(std::u16string_view t, float fontSize) {
        float w = 0;
        for (char16_t c : t) w += metrics->advance(c) * fontSize / 46.0f;
        return w;
    }

    // Checks how a label set its text: at most two lines, none of one or two
    // letters, and a break after 。、？！ or between phrases where one lies
    // in reach. Returns where the lines' letters stand, in canvas units.
    struct Line {
        float top, left, right;
    };
    std::vector<Line> checkLines(const char* name, const std::string& text) {
        engine::Label& l = label(name);
        const engine::Rect r = rectOf(name);
        const auto& letters = canvas->canvas().layoutOf(l, r.w, r.h);
        std::vector<std::size_t> starts;
        std::vector<Line> tops;
        // Lower than a real y, so that the first letter opens a line and tops.back() below has one
        // to refer to.
        float lastY = -1e9f;
        for (auto& p : letters) {
            if (p.y != lastY) {
                starts.push_back(p.index);
                tops.push_back({r.y + p.y, r.x + p.x, r.x + p.x});
                lastY = p.y;
            }
            tops.back().right = r.x + p.x + metrics->advance(p.codePoint) * l.fontSize() / 46.0f;
        }
        const std::u16string t = engine::utf8ToUtf16Lossy(text);
        EXPECT_LE(starts.size(), 2u) << name << ": " << text;
        if (starts.size() != 2) return tops;
        const std::size_t b = starts[1];
        EXPECT_GE(b, 3u) << name << ": one or two letters alone: " << text;
        EXPECT_GE(t.size() - b, 3u) << name << ": one or two letters alone: " << text;
        // A break at i is possible when both parts have three letters or more and fit the width.
        // With letters 46 wide and a width of 460, a text of 14 letters can break from i = 4 to i
        // = 10.
        auto inReach = [&](std::size_t i) {
            return i >= 3 && t.size() - i >= 3 && widthOf(std::u16string_view(t).substr(0, i), l.fontSize()) <= r.w &&
                   widthOf(std::u16string_view(t).substr(i), l.fontSize()) <= r.w;
        };
        bool punctuation = false, phrase = false;
        for (std::size_t i = 1; i < t.size(); ++i) {
            if (!inReach(i)) continue;
            punctuation |= endsASentenceOrClause(t[i - 1]);
            phrase |= betweenPhrases(t, i);
        }
        const std::string where = std::string(name) + ": " + engine::utf16ToUtf8(t.substr(0, b)) + " / " +
                                  engine::utf16ToUtf8(t.substr(b));
        // Punctuation comes before phrases: with a reachable mark, a break between phrases is not
        // good enough. Where neither is in reach, the break is left unjudged.
        if (punctuation) {
            EXPECT_TRUE(endsASentenceOrClause(t[b - 1])) << where;
        } else if (phrase) {
            EXPECT_TRUE(betweenPhrases(t, b)) << where;
        }
        return tops;
    }

    // Each line's letters stand in the middle of `r`'s width, and its ink
    // lies among them.
    void checkCentred(const std::vector<std::uint32_t>& shot, const std::vector<Line>& lines, float pitch,
                      const engine::Rect& r, const std::string& what) {
        for (std::size_t i = 0; i < lines.size(); ++i) {
            EXPECT_NEAR((lines[i].left + lines[i].right) / 2, r.x + r.w / 2, 1) << what << ", line " << i + 1;
            const int top = static_cast<int>(lines[i].top);
            // Looks at one line pitch of rows, so that the second line's ink is not taken for the
            // first's.
            const Ink ink = inkBetween(shot, blank, top, top + static_cast<int>(pitch));
            EXPECT_TRUE(ink.any()) << what << ", line " << i + 1;
            // A glyph's ink may reach a little past its advance, hence the 4 pixels.
            EXPECT_GE(ink.left, lines[i].left - 4) << what << ", line " << i + 1;
            EXPECT_LE(ink.right, lines[i].right + 4) << what << ", line " << i + 1;
        }
    }

    testsupport::EngineFixture f;
    std::unique_ptr<sdl::OffscreenCanvas> canvas;
    std::unique_ptr<sdl::GlyphAtlas> metrics;
    std::vector<std::uint32_t> blank;
};

TEST_F(ChoicePanel, EveryQuestionFitsAboveTheRuleInAtMostTwoWellBrokenCentredLines) {
    const auto choices = committedChoices();
    // A file that is missing or split wrongly would otherwise leave the loop with little or
    // nothing to check.
    ASSERT_GE(choices.size(), 40u);
    const engine::Rect panel = rectOf("Sentaku");
    const int rule = separatorRow();
    ASSERT_GT(rule, panel.y + 100) << "the rule leaves room for two lines";
    int twoLines = 0;
    for (const Choice& c : choices) {
        setText("SentakuTxt", c.question);
        const auto shot = picture();
        const auto lines = checkLines("SentakuTxt", c.question);
        twoLines += lines.size() == 2;
        // The two answers are still empty from SetUp, so the ink is the question's alone.
        const Ink ink = inkBetween(shot, blank, kFrom, kTo);
        ASSERT_TRUE(ink.any()) << c.question;
        const std::string what = c.marker + " " + c.question;
        EXPECT_GE(ink.top, panel.y + 16) << what << ": inside the panel";
        EXPECT_LT(ink.bottom, rule - 20) << what << ": clear of the rule and its lamp";
        EXPECT_GE(ink.left, panel.x + 24) << what;
        EXPECT_LE(ink.right, panel.x + panel.w - 24) << what;
        const engine::Label& l = label("SentakuTxt");
        checkCentred(shot, lines, l.fontSize() * l.lineSpacing(), panel, what);
    }
    EXPECT_GT(twoLines, 0) << "some questions need two lines; the check above saw none";
}

TEST_F(ChoicePanel, EveryAnswerFitsItsButtonInAtMostTwoWellBrokenCentredLines) {
    for (const Choice& c : committedChoices())
        for (auto [label, button, text] : {std::tuple{"SentakuAns1", "Sentaku1", c.answer1},
                                          std::tuple{"SentakuAns2", "Sentaku2", c.answer2}}) {
            setText(label, text);
            const auto shot = picture();
            setText(label, "");
            const auto lines = checkLines(label, text);
            const Ink ink = inkBetween(shot, blank, kFrom, kTo);
            ASSERT_TRUE(ink.any()) << text;
            const engine::Rect b = rectOf(button);
            const std::string what = c.marker + " " + text;
            EXPECT_GE(ink.top, b.y + 12) << what;
            EXPECT_LE(ink.bottom, b.y + b.h - 12) << what;
            EXPECT_GE(ink.left, b.x + 16) << what;
            EXPECT_LE(ink.right, b.x + b.w - 16) << what;
            // The structured binding `label` hides the method of that name, hence this->.
            const engine::Label& l = this->label(label);
            checkCentred(shot, lines, l.fontSize() * l.lineSpacing(), b, what);
            // Takes the middle of the inked rows, which depends on the letters' shapes, hence the
            // wide tolerance of 12.
            EXPECT_NEAR((ink.top + ink.bottom) / 2.0, b.y + b.h / 2, 12) << what << ": in the button's middle";
        }
}

}  // namespace

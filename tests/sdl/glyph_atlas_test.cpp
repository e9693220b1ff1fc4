// Glyph atlases of several sizes sharing one opened font.
#include "frontends/sdl/glyph_atlas.h"

#include <SDL.h>
#include <SDL_ttf.h>
#include <gtest/gtest.h>

#include <memory>
#include <thread>

#include "frontends/sdl/font_file.h"

namespace {

using frontends::sdl::FontFace;
using frontends::sdl::GlyphAtlas;

TEST(GlyphAtlas, AtlasesSharingOneFaceKeepTheirOwnSizes) {
    auto font = frontends::sdl::findJapaneseFont();
    ASSERT_TRUE(font) << "no Japanese font; install fonts-noto-cjk";
    ASSERT_EQ(TTF_Init(), 0) << TTF_GetError();
    SDL_Surface* target = SDL_CreateRGBSurfaceWithFormat(0, 64, 64, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(target);
    ASSERT_NE(renderer, nullptr) << SDL_GetError();
    {
        auto face = std::make_shared<FontFace>(*font);
        GlyphAtlas big(renderer, face, 48), small(renderer, face, 24);
        ASSERT_TRUE(big.ok());
        ASSERT_TRUE(small.ok());
        EXPECT_NEAR(big.height(), 2 * small.height(), 2);
        // Asked in turn, each at its own size, metrics and rendered glyphs.
        for (char32_t cp : {U'あ', U'漢', U'A', U'。'}) {
            SCOPED_TRACE(static_cast<unsigned>(cp));
            const float b = big.advance(cp), s = small.advance(cp);
            EXPECT_GT(s, 0);
            EXPECT_NEAR(b, 2 * s, 1.5);
            ASSERT_TRUE(small.prepare({cp}));
            ASSERT_TRUE(big.prepare({cp}));
            const GlyphAtlas::Glyph* gb = big.find(cp);
            const GlyphAtlas::Glyph* gs = small.find(cp);
            ASSERT_TRUE(gb && gs);
            EXPECT_NEAR(gb->src.h, 2 * gs->src.h, 3);
        }
    }
    SDL_DestroyRenderer(renderer);
    SDL_FreeSurface(target);
    TTF_Quit();
}

// A face opened ahead (on another thread, before the font library is
// started here) is taken by the first face of its file, at the sizes asked;
// other files open their own, and the library outlives the face it came with.
TEST(GlyphAtlas, AFaceOpenedAheadIsTakenAtTheSizesAsked) {
    auto font = frontends::sdl::findJapaneseFont();
    ASSERT_TRUE(font) << "no Japanese font; install fonts-noto-cjk";
    ASSERT_EQ(TTF_Init(), 0) << TTF_GetError();
    int ownHeight = 0;
    {
        FontFace own(*font);
        ASSERT_NE(own.at(40), nullptr);
        ownHeight = TTF_FontHeight(own.at(40));
    }
    TTF_Quit();
    std::thread([&] { frontends::sdl::openFontAhead(*font); }).join();
    // Only the face opened ahead holds the library now.
    {
        auto taken = std::make_shared<FontFace>(*font);
        GlyphAtlas atlas(nullptr, taken, 40);
        ASSERT_TRUE(atlas.ok());
        EXPECT_EQ(atlas.height(), ownHeight);
        EXPECT_GT(atlas.advance(U'あ'), 0);
    }
    frontends::sdl::dropFontOpenedAhead();  // nothing left to drop
    EXPECT_EQ(TTF_WasInit(), 0);
}

TEST(GlyphAtlas, AFontThatWillNotOpenGivesEmptyAtlases) {
    ASSERT_EQ(TTF_Init(), 0) << TTF_GetError();
    auto face = std::make_shared<FontFace>(frontends::sdl::FontFile{"/nonexistent/font.ttc", 0});
    GlyphAtlas a(nullptr, face, 30), b(nullptr, face, 20);
    EXPECT_FALSE(a.ok());
    EXPECT_FALSE(b.ok());
    EXPECT_EQ(a.advance(U'あ'), 0);
    EXPECT_FALSE(a.prepare({U'あ'}));
    TTF_Quit();
}

}  // namespace

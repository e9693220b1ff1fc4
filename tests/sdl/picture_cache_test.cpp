// Which file the picture cache reads: a picture drawn at most half its size
// comes from its half-size copy (half/NAME.png), unless the copy is older
// than the picture; larger sizes, and a missing copy, read the picture.
#include "frontends/sdl/picture_cache.h"

#include <SDL_image.h>
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>

#include "sdl_test_support.h"

namespace {

namespace fs = std::filesystem;
using frontends::sdl::PictureCache;

void writeFlat(const fs::path& file, int w, int h, Uint8 r, Uint8 g, Uint8 b) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 24, SDL_PIXELFORMAT_RGB24);
    ASSERT_NE(s, nullptr);
    SDL_FillRect(s, nullptr, SDL_MapRGB(s->format, r, g, b));
    fs::create_directories(file.parent_path());
    ASSERT_EQ(IMG_SavePNG(s, file.string().c_str()), 0) << IMG_GetError();
    SDL_FreeSurface(s);
}

class PictureCacheHalves : public ::testing::Test {
protected:
    void SetUp() override {
        target_ = SDL_CreateRGBSurfaceWithFormat(0, 16, 16, 32, SDL_PIXELFORMAT_ARGB8888);
        renderer_ = SDL_CreateSoftwareRenderer(target_);
        ASSERT_NE(renderer_, nullptr) << SDL_GetError();
        assets_ = sdltest::scratchDir("picture-halves");
        // The picture red, its copy blue: the colour drawn tells which was read.
        writeFlat(assets_ / "Bg.png", 8, 8, 255, 0, 0);
        writeFlat(assets_ / "half" / "Bg.png", 4, 4, 0, 0, 255);
    }
    void TearDown() override {
        SDL_DestroyRenderer(renderer_);
        SDL_FreeSurface(target_);
    }

    // The red of the picture drawn at w x h.
    int redDrawn(PictureCache& cache, int w, int h, bool prepared) {
        if (prepared) cache.prepare({{"Bg", w, h}, {"Other", w, h}}, [] {});
        SDL_Texture* t = cache.sized("Bg", w, h);
        EXPECT_NE(t, nullptr);
        if (!t) return -1;
        SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
        SDL_RenderClear(renderer_);
        const SDL_Rect dst{0, 0, w, h};
        SDL_RenderCopy(renderer_, t, nullptr, &dst);
        SDL_RenderPresent(renderer_);
        Uint8 r = 0, g = 0, b = 0;
        SDL_GetRGB(static_cast<Uint32*>(target_->pixels)[0], target_->format, &r, &g, &b);
        return r;
    }

    SDL_Surface* target_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    fs::path assets_;
};

TEST_F(PictureCacheHalves, ReadsTheCopyForSizesItCovers) {
    struct Case {
        int w, h;
        bool fromCopy;
    } cases[] = {
        {4, 4, true},   // the copy's own size
        {3, 2, true},   // smaller: filtered from the copy
        {5, 4, false},  // wider than the copy
        {4, 6, false},  // taller
        {8, 8, false},  // the picture's own size
    };
    for (bool prepared : {false, true})
        for (const Case& c : cases) {
            PictureCache cache(renderer_, assets_);
            EXPECT_EQ(redDrawn(cache, c.w, c.h, prepared), c.fromCopy ? 0 : 255)
                << c.w << "x" << c.h << (prepared ? " prepared" : " drawn");
        }
}

TEST_F(PictureCacheHalves, StaleOrMissingCopyReadsThePicture) {
    // A picture changed after its copy was made.
    const auto copyTime = fs::last_write_time(assets_ / "half" / "Bg.png");
    fs::last_write_time(assets_ / "Bg.png", copyTime + std::chrono::seconds(5));
    for (bool prepared : {false, true}) {
        PictureCache cache(renderer_, assets_);
        EXPECT_EQ(redDrawn(cache, 4, 4, prepared), 255) << "a stale copy was read";
    }
    fs::remove_all(assets_ / "half");
    PictureCache cache(renderer_, assets_);
    EXPECT_EQ(redDrawn(cache, 4, 4, false), 255);
}

}  // namespace

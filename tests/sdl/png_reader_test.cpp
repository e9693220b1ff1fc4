// The quick PNG path against SDL_image, pixel for pixel, on pictures that
// make the writer use every row filter; other kinds go the general way.
#include "frontends/sdl/png_reader.h"

#include <SDL_image.h>
#include <gtest/gtest.h>

#include <fstream>
#include <random>
#include <string>

#include "sdl_test_support.h"

namespace {

namespace fs = std::filesystem;
using frontends::sdl::readPicture;

// Noise over gradients and flat runs: the writer picks a different filter
// for different rows.
SDL_Surface* busyPicture(Uint32 format, int w, int h) {
    // The seed is fixed, so each call with the same format and size makes the same picture and a
    // failure can be repeated. The caller owns the surface returned and frees it.
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, format);
    std::mt19937 random(7);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // Bands of six rows take turns: rows 0 to 5 are the plain gradient, 6 to 11 grey
            // noise, 12 to 17 flat grey, 18 to 23 the gradient with random alpha, and row 24
            // starts over. At 47 rows each kind comes up more than once.
            const int band = y / 6 % 4;
            Uint8 r = static_cast<Uint8>(x * 3), g = static_cast<Uint8>(y * 5),
                  b = static_cast<Uint8>(x + y), a = static_cast<Uint8>(255 - x);
            if (band == 1) r = g = b = static_cast<Uint8>(random());
            if (band == 2) r = g = b = 90;
            if (band == 3) a = static_cast<Uint8>(random());
            // The pitch is in bytes and the array is of four-byte pixels, hence the division. At
            // 61 pixels wide the pitch is 244, so row 2 begins at element 122.
            static_cast<Uint32*>(s->pixels)[y * s->pitch / 4 + x] = SDL_MapRGBA(s->format, r, g, b, a);
        }
    return s;
}

// A fatal check here leaves only this helper; the calling test goes on and still frees its
// surfaces.
void expectSamePixels(SDL_Surface* got, SDL_Surface* want) {
    ASSERT_NE(got, nullptr) << SDL_GetError();
    ASSERT_NE(want, nullptr) << IMG_GetError();
    ASSERT_EQ(got->w, want->w);
    ASSERT_EQ(got->h, want->h);
    // The two readers may hand back different pixel formats, so both are brought to one layout
    // before whole pixels are compared. A format without alpha converts as fully opaque.
    SDL_Surface* a = SDL_ConvertSurfaceFormat(got, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_Surface* b = SDL_ConvertSurfaceFormat(want, SDL_PIXELFORMAT_RGBA32, 0);
    int wrong = 0;
    for (int y = 0; y < a->h; ++y)
        for (int x = 0; x < a->w; ++x) {
            const Uint32 pa = static_cast<Uint32*>(a->pixels)[y * a->pitch / 4 + x];
            const Uint32 pb = static_cast<Uint32*>(b->pixels)[y * b->pitch / 4 + x];
            // The count goes up only for a differing pixel, and the first three are printed. A
            // picture that is wrong everywhere gives three messages and a total, not thousands of
            // lines.
            if (pa != pb && wrong++ < 3) ADD_FAILURE() << "pixel " << x << "," << y << ": " << std::hex << pa << " != " << pb;
        }
    EXPECT_EQ(wrong, 0);
    SDL_FreeSurface(a);
    SDL_FreeSurface(b);
}

TEST(PngReader, ReadsWhatSdlImageReads) {
    const fs::path dir = sdltest::scratchDir("png-reader");
    struct Case {
        const char* name;
        Uint32 format;  // of the surface saved
        // What readPicture must report through its second argument. It is true where the file can
        // hold no transparency.
        bool knownOpaque;
    } cases[] = {
        {"opaque", SDL_PIXELFORMAT_RGB24, true},       // 8-bit RGB: the quick path
        {"alpha", SDL_PIXELFORMAT_ARGB8888, false},    // 8-bit RGBA: the quick path
        {"palette", SDL_PIXELFORMAT_INDEX8, true},     // the general reader: no alpha in it
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The odd width matters for the RGB case: 61 pixels take 183 bytes, which SDL pads to 184
        // in a surface, so a reader that ignores the pitch would slant the picture.
        SDL_Surface* busy = busyPicture(SDL_PIXELFORMAT_ARGB8888, 61, 47);
        SDL_Surface* saved = SDL_ConvertSurfaceFormat(busy, c.format, 0);
        ASSERT_NE(saved, nullptr) << SDL_GetError();
        // Setting the palette changes the colour each index stands for, not the indexes stored.
        // All 256 entries get alpha 255, so the file saved has no transparent colour.
        if (c.format == SDL_PIXELFORMAT_INDEX8) {
            SDL_Color grey[256];
            for (int i = 0; i < 256; ++i) grey[i] = {Uint8(i), Uint8(i), Uint8(i), 255};
            SDL_SetPaletteColors(saved->format->palette, grey, 0, 256);
        }
        const fs::path file = dir / (std::string(c.name) + ".png");
        ASSERT_EQ(IMG_SavePNG(saved, file.string().c_str()), 0) << IMG_GetError();
        // Starts false, so the two opaque cases pass only if the reader sets it.
        bool opaque = false;
        SDL_Surface* got = readPicture(file, &opaque);
        EXPECT_EQ(opaque, c.knownOpaque);
        // SDL_image reads the same file from disk, so what saving did to the picture affects both
        // sides alike and only the reading is compared.
        SDL_Surface* want = IMG_Load(file.string().c_str());
        expectSamePixels(got, want);
        SDL_FreeSurface(got);
        SDL_FreeSurface(want);
        SDL_FreeSurface(saved);
        SDL_FreeSurface(busy);
    }
}

TEST(PngReader, BrokenAndMissingFilesReadAsNothing) {
    const fs::path dir = sdltest::scratchDir("png-reader-broken");
    SDL_Surface* busy = busyPicture(SDL_PIXELFORMAT_ARGB8888, 40, 30);
    const fs::path whole = dir / "whole.png";
    ASSERT_EQ(IMG_SavePNG(busy, whole.string().c_str()), 0);
    SDL_FreeSurface(busy);
    std::ifstream in(whole, std::ios::binary);
    // The good file is taken as raw bytes, so the bad ones below are real PNG data with one thing
    // wrong.
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());

    std::string corrupt = bytes;
    // An exclusive or with a value other than zero changes the byte whatever it was, while the
    // length stays the same. The header at the front stays whole, so the fault shows only once the
    // data is read.
    corrupt[corrupt.size() / 2] ^= 0x5A;  // inside the compressed pixels
    const struct {
        const char* name;
        std::string content;
    } cases[] = {{"truncated", bytes.substr(0, bytes.size() / 2)},
                 {"corrupt", corrupt},
                 {"empty", ""},
                 {"not a picture", "hello"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path file = dir / "bad.png";
        // The stream is a temporary: it is flushed and closed at the end of this statement, before
        // the file is read. Truncating keeps the longer content of the case before from showing
        // through.
        std::ofstream(file, std::ios::binary | std::ios::trunc) << c.content;
        EXPECT_EQ(readPicture(file), nullptr);
    }
    EXPECT_EQ(readPicture(dir / "missing.png"), nullptr);
}

// A picture of one's own in another format is read through SDL_image, which
// the app loads only when it meets one.
TEST(PngReader, OtherFormatsGoThroughSdlImage) {
    const fs::path dir = sdltest::scratchDir("png-reader-other");
    SDL_Surface* busy = busyPicture(SDL_PIXELFORMAT_ARGB8888, 33, 21);
    // The alpha is dropped before saving, so the bitmap holds plain colour and both readers have
    // only that to agree on.
    SDL_Surface* opaque = SDL_ConvertSurfaceFormat(busy, SDL_PIXELFORMAT_RGB24, 0);
    const fs::path file = dir / "picture.bmp";
    ASSERT_EQ(SDL_SaveBMP(opaque, file.string().c_str()), 0) << SDL_GetError();
    SDL_FreeSurface(opaque);
    SDL_Surface* got = readPicture(file);
    SDL_Surface* want = IMG_Load(file.string().c_str());
    expectSamePixels(got, want);
    SDL_FreeSurface(got);
    SDL_FreeSurface(want);
    SDL_FreeSurface(busy);
}

}  // namespace

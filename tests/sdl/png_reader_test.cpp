// The quick PNG path against SDL_image, pixel for pixel, on pictures that
// make the writer use every row filter; other kinds go the general way.
#include "frontends/sdl/png_reader.h"

#include <SDL_image.h>
#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <utility>
#include <vector>
#include <random>
#include <string>

#include "sdl_test_support.h"

namespace {

namespace fs = std::filesystem;
using frontends::sdl::readPicture;

// Noise over gradients and flat runs: the writer picks a different filter
// for different rows.
SDL_Surface* busyPicture(Uint32 format, int w, int h) {
    // The pixels are stored below as whole Uint32 values, so `format` has to be a 32-bit one; the
    // callers pass ARGB8888 and convert the result when they want RGB or a palette. The caller
    // owns the surface returned and frees it.
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, format);
    // With a fixed seed the noise is the same on every run, so a pixel reported as wrong can be
    // looked up again.
    std::mt19937 random(7);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // Bands of six rows repeat every 24: rows 0-5 keep the gradients, 6-11 are grey noise,
            // 12-17 flat grey, 18-23 gradients under random alpha. Row 30 gives 30 / 6 = 5 and 5 %
            // 4 = 1, noise again. Even the 21-row picture of the last reader test meets all four.
            const int band = y / 6 % 4;
            Uint8 r = static_cast<Uint8>(x * 3), g = static_cast<Uint8>(y * 5),
                  b = static_cast<Uint8>(x + y), a = static_cast<Uint8>(255 - x);
            if (band == 1) r = g = b = static_cast<Uint8>(random());
            if (band == 2) r = g = b = 90;
            if (band == 3) a = static_cast<Uint8>(random());
            // The pitch counts bytes and may include padding, so the row's start comes from the
            // pitch and not from w.
            static_cast<Uint32*>(s->pixels)[y * s->pitch / 4 + x] = SDL_MapRGBA(s->format, r, g, b, a);
        }
    return s;
}

// Brings both pictures to one pixel format before comparing, so a reader may return whichever
// format it likes. A failed ASSERT leaves this function alone: the caller goes on and frees its
// surfaces, and SDL_FreeSurface accepts null.
void expectSamePixels(SDL_Surface* got, SDL_Surface* want) {
    ASSERT_NE(got, nullptr) << SDL_GetError();
    ASSERT_NE(want, nullptr) << IMG_GetError();
    ASSERT_EQ(got->w, want->w);
    ASSERT_EQ(got->h, want->h);
    SDL_Surface* a = SDL_ConvertSurfaceFormat(got, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_Surface* b = SDL_ConvertSurfaceFormat(want, SDL_PIXELFORMAT_RGBA32, 0);
    int wrong = 0;
    for (int y = 0; y < a->h; ++y)
        for (int x = 0; x < a->w; ++x) {
            const Uint32 pa = static_cast<Uint32*>(a->pixels)[y * a->pitch / 4 + x];
            const Uint32 pb = static_cast<Uint32*>(b->pixels)[y * b->pitch / 4 + x];
            // Every differing pixel is counted, since wrong++ runs whenever the two differ, but
            // just the first three are printed; a wholly wrong picture would otherwise flood the
            // log.
            if (pa != pb && wrong++ < 3) ADD_FAILURE() << "pixel " << x << "," << y << ": " << std::hex << pa << " != " << pb;
        }
    EXPECT_EQ(wrong, 0);
    SDL_FreeSurface(a);
    SDL_FreeSurface(b);
}

// Each case saves one surface and reads the file back twice, once with readPicture and once with
// SDL_image. As both read the same file, whatever the conversion or the writer did to the colours
// cannot make them differ.
TEST(PngReader, ReadsWhatSdlImageReads) {
    const fs::path dir = sdltest::scratchDir("png-reader");
    struct Case {
        const char* name;
        Uint32 format;  // of the surface saved
        bool knownOpaque;
    } cases[] = {
        {"opaque", SDL_PIXELFORMAT_RGB24, true},       // 8-bit RGB: the quick path
        {"alpha", SDL_PIXELFORMAT_ARGB8888, false},    // 8-bit RGBA: the quick path
        {"palette", SDL_PIXELFORMAT_INDEX8, true},     // the general reader: no alpha in it
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SDL_Surface* busy = busyPicture(SDL_PIXELFORMAT_ARGB8888, 61, 47);
        SDL_Surface* saved = SDL_ConvertSurfaceFormat(busy, c.format, 0);
        ASSERT_NE(saved, nullptr) << SDL_GetError();
        if (c.format == SDL_PIXELFORMAT_INDEX8) {
            // A grey ramp put in after the conversion changes the colour each index stands for,
            // not the indices. That is harmless here, as the file is compared with itself and not
            // with `busy`.
            SDL_Color grey[256];
            for (int i = 0; i < 256; ++i) grey[i] = {Uint8(i), Uint8(i), Uint8(i), 255};
            SDL_SetPaletteColors(saved->format->palette, grey, 0, 256);
        }
        const fs::path file = dir / (std::string(c.name) + ".png");
        ASSERT_EQ(IMG_SavePNG(saved, file.string().c_str()), 0) << IMG_GetError();
        // Starts false, so the opaque cases pass only if readPicture sets it.
        bool opaque = false;
        SDL_Surface* got = readPicture(file, &opaque);
        EXPECT_EQ(opaque, c.knownOpaque);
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
    // Reads the whole file as bytes. The extra parentheses around the first iterator keep the line
    // from being parsed as a function declaration.
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());

    std::string corrupt = bytes;
    // An exclusive or with a non-zero value changes the byte whatever it was, so this copy surely
    // differs from the whole file while keeping its length.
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
        // The temporary stream is destroyed at the end of this statement, which flushes and closes
        // the file before readPicture opens it. Truncating matters because all the cases reuse one
        // name.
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
    // Saved without its alpha, the picture becomes a plain 24-bit BMP.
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

namespace {

// Most significant byte first, as PNG stores its numbers: 16384, which is 0x4000, becomes 00 00 40
// 00. The cast keeps the low eight bits of each shifted value.
void put32(std::string& out, std::uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<char>(v >> shift));
}

// Appends one PNG chunk. The length counts the data alone, while the checksum covers the four type
// letters and the data, which is why the two are joined in `body` first. Empty data is fine: IEND
// has length 0 and a checksum of its name.
void chunk(std::string& png, const char* type, const std::string& data) {
    put32(png, static_cast<std::uint32_t>(data.size()));
    std::string body = std::string(type, 4) + data;
    png += body;
    put32(png, static_cast<std::uint32_t>(
                   crc32(0, reinterpret_cast<const Bytef*>(body.data()), static_cast<uInt>(body.size()))));
}

// A valid PNG of w x h black RGB pixels, every row's zeros deflated: 16384²
// packs into under 1 MB and decodes to 1 GB.
std::string blackPng(std::uint32_t w, std::uint32_t h) {
    std::string png = "\x89PNG\r\n\x1a\n";
    std::string ihdr;
    put32(ihdr, w);
    put32(ihdr, h);
    // The explicit length keeps the zero bytes, at which a plain literal would end.
    ihdr += std::string("\x08\x02\x00\x00\x00", 5);
    chunk(png, "IHDR", ihdr);
    z_stream z{};
    deflateInit(&z, 9);
    // One filter byte, zero for no filter, then three bytes a pixel: 49153 bytes for a width of
    // 16384. All rows are alike, so this one is fed to deflate h times and the picture is never
    // held whole.
    const std::vector<unsigned char> row(1 + std::size_t{w} * 3, 0);
    std::string idat;
    std::vector<unsigned char> out(1 << 16);
    // One turn more than there are rows: the last has no input and passes Z_FINISH, which makes
    // zlib write out what it still holds and end the stream.
    for (std::uint32_t y = 0; y <= h; ++y) {
        z.next_in = const_cast<unsigned char*>(row.data());
        z.avail_in = y < h ? static_cast<uInt>(row.size()) : 0;
        const int flush = y < h ? Z_NO_FLUSH : Z_FINISH;
        // A completely filled buffer means deflate may have more to give, so it is called again
        // until it leaves some room; by then it has also taken the whole row.
        do {
            z.next_out = out.data();
            z.avail_out = static_cast<uInt>(out.size());
            deflate(&z, flush);
            idat.append(reinterpret_cast<char*>(out.data()), out.size() - z.avail_out);
        } while (z.avail_out == 0);
    }
    deflateEnd(&z);
    chunk(png, "IDAT", idat);
    chunk(png, "IEND", "");
    return png;
}

}  // namespace

TEST(PictureBudget, APictureLargerThanTheAppDrawsIsRefusedFromItsHeader) {
    const fs::path dir = sdltest::scratchDir("budget");
    // Headers alone: nothing past them could be decoded, so a refusal that
    // names the size was made from the header.
    std::string bmp = "BM" + std::string(16, '\0');
    // Width, then height, least significant byte first as BMP stores them: 20000, or 0x4E20,
    // becomes 20 4E 00 00. The 18 bytes before them put the width at offset 18.
    for (std::uint32_t v : {20000u, 20000u})
        for (int i = 0; i < 4; ++i) bmp.push_back(static_cast<char>(v >> (8 * i)));
    bmp += std::string(8, '\0');
    // The sizes are chosen around the largest picture that must still be read: 2160x3840 has
    // 8,294,400 pixels, while 16384x600 has 9,830,400 though it is only 600 high. The explicit
    // lengths on the byte strings keep their zero bytes.
    const struct {
        const char* name;
        std::string bytes;
        const char* size;
    } cases[] = {
        {"bomb.png", blackPng(16384, 16384), "16384x16384"},
        {"wide.png", blackPng(16384, 600), "16384x600"},
        {"header.jpg", std::string("\xFF\xD8\xFF\xE0\x00\x04\x00\x00\xFF\xC0\x00\x11\x08\x40\x00\x40\x00\x03", 18),
         "16384x16384"},
        {"header.gif", std::string("GIF89a\x00\x40\x00\x40\x00\x00\x00", 13), "16384x16384"},
        {"header.bmp", bmp, "20000x20000"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path file = dir / c.name;
        std::ofstream(file, std::ios::binary) << c.bytes;
        std::string refused;
        EXPECT_EQ(readPicture(file, nullptr, &refused), nullptr);
        // The message has to name both the file and its size, so that a reader of the log can tell
        // which picture to shrink.
        EXPECT_NE(refused.find(file.string()), std::string::npos) << refused;
        EXPECT_NE(refused.find(c.size), std::string::npos) << refused;
    }
    // The bomb takes less than 1 MiB on disk, so the file's size would not give it away.
    EXPECT_LT(fs::file_size(dir / "bomb.png"), 1u << 20);

    // The largest the app draws, with room: read as ever.
    for (const auto& [w, h] : {std::pair{1080u, 1920u}, std::pair{2160u, 3840u}}) {
        const fs::path file = dir / "fits.png";
        std::ofstream(file, std::ios::binary) << blackPng(w, h);
        std::string refused;
        SDL_Surface* s = readPicture(file, nullptr, &refused);
        ASSERT_NE(s, nullptr) << SDL_GetError() << refused;
        EXPECT_EQ(s->w, static_cast<int>(w));
        EXPECT_TRUE(refused.empty());
        SDL_FreeSurface(s);
    }
    fs::remove_all(dir);
}

// As the app meets one: the first page's background is a bomb. The page is
// drawn (the background as a flat rectangle) and one line names the file.
TEST(PictureBudget, TheAppDrawsThePageAndSaysOnceWhichPictureItRefused) {
    const fs::path dir = sdltest::scratchDir("bomb-app");
    fs::create_directories(dir / "assets");
    std::ofstream(dir / "assets" / "Haikei01.png", std::ios::binary) << blackPng(16384, 16384);
    // The second screenshot, five frames after the first, gives the app another chance to complain
    // about the same picture; the single line counted below shows that it does not.
    std::ofstream(dir / "script.txt") << "frames 70\nscreenshot " << (dir / "page.png").string() << "\nframes 5\nscreenshot "
                                      << (dir / "again.png").string() << "\n";
    const testsupport::AppRun r = testsupport::runApp(
        std::string(LUMITERA_BINARY) + " --headless --assets " + (dir / "assets").string() + " --store " +
            (dir / "p.dat").string() + " --trace " + (dir / "trace.jsonl").string() + " --script " + (dir / "script.txt").string(),
        dir);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(fs::exists(dir / "page.png"));
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    EXPECT_NE(r.err.find((dir / "assets" / "Haikei01.png").string()), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("16384x16384"), std::string::npos) << r.err;
    fs::remove_all(dir);
}

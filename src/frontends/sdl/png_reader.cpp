/*
 * Turns picture files into SDL surfaces and writes surfaces out as PNG. readPicture() loads the
 * whole file, refuses it when its header names too many pixels, then tries a quick decoder for
 * plain 8-bit colour PNGs, libpng for other PNGs, and SDL_image for the rest. Both PNG decoders
 * give ARGB8888 and share no changing state between threads, which matters because the picture
 * cache reads several files at once. pngSize() looks at the header alone.
 */
#include "frontends/sdl/png_reader.h"

#include <libdeflate.h>
#include <png.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace frontends::sdl {
namespace {

// PNG stores its numbers with the high byte first: 00 00 04 38 gives 1080.
std::uint32_t bigEndian(const unsigned char* p) {
    return std::uint32_t{p[0]} << 24 | std::uint32_t{p[1]} << 16 | std::uint32_t{p[2]} << 8 | p[3];
}

// a: left, b: up, c: up-left.
inline int paeth(int a, int b, int c) {
    // These are the distances from the guess a + b - c to each neighbour, simplified. With a=10,
    // b=20, c=12 the guess is 18 and the distances are 8, 2 and 6, so b is taken. Ties must go to
    // a, then b, as the PNG format lays down, or the decoded bytes drift.
    const int pa = std::abs(b - c), pb = std::abs(a - c), pc = std::abs(a + b - 2 * c);
    return pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
}

// Undoes one row's filter in place, for B bytes a pixel; `prev` is the row
// above, unfiltered (zeros above the first row).
template <std::size_t B>
bool unfilter(unsigned type, unsigned char* row, const unsigned char* prev, std::size_t n) {
    // n counts the row's bytes without the leading filter byte. Sums are cut to a byte on purpose:
    // 200 + 100 gives 44, which is how the encoder's differences are undone.
    switch (type) {
        case 0:
            return true;
        case 1:
            // The first pixel has no left neighbour, which counts as zero, so its bytes stay as
            // they are. Going left to right matters, since row[i - B] must already be unfiltered.
            for (std::size_t i = B; i < n; ++i) row[i] = static_cast<unsigned char>(row[i] + row[i - B]);
            return true;
        case 2:
            for (std::size_t i = 0; i < n; ++i) row[i] = static_cast<unsigned char>(row[i] + prev[i]);
            return true;
        case 3:
            for (std::size_t i = 0; i < B; ++i) row[i] = static_cast<unsigned char>(row[i] + (prev[i] >> 1));
            // The sum is made as an int, so its ninth bit survives the halving: 255 and 255
            // average to 255, not 127.
            for (std::size_t i = B; i < n; ++i)
                row[i] = static_cast<unsigned char>(row[i] + ((row[i - B] + prev[i]) >> 1));
            return true;
        case 4:
            // With left and up-left both zero the predictor always comes out as the byte above, so
            // the first pixel needs no call to paeth().
            for (std::size_t i = 0; i < B; ++i) row[i] = static_cast<unsigned char>(row[i] + prev[i]);
            for (std::size_t i = B; i < n; ++i)
                row[i] = static_cast<unsigned char>(row[i] + paeth(row[i - B], prev[i], prev[i - B]));
            return true;
        default:
            return false;
    }
}

struct FreeDecompressor {
    void operator()(libdeflate_decompressor* d) const { libdeflate_free_decompressor(d); }
};

// The quick path; null when the file is not one it reads (the caller then
// asks libpng, which also reports what is wrong with a broken file).
SDL_Surface* readPlainPng(const std::vector<unsigned char>& bytes, bool* opaque) {
    static const unsigned char kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    // 25 bytes is a whole IHDR chunk: length 4, type 4, data 13, checksum 4.
    if (bytes.size() < 8 + 25 || std::memcmp(bytes.data(), kSignature, 8) != 0) return nullptr;
    std::size_t pos = 8;
    std::uint32_t width = 0, height = 0;
    int channels = 0;
    std::vector<unsigned char> compressed;
    bool header = false, end = false;
    while (!end && pos + 12 <= bytes.size()) {
        const std::uint32_t length = bigEndian(&bytes[pos]);
        const unsigned char* type = &bytes[pos + 4];
        const unsigned char* data = &bytes[pos + 8];
        // The loop condition guarantees that the subtraction cannot go below zero. Comparing this
        // way round also avoids adding a huge length to pos and wrapping.
        if (length > bytes.size() - pos - 12) return nullptr;
        if (std::memcmp(type, "IHDR", 4) == 0) {
            if (length != 13) return nullptr;
            width = bigEndian(data);
            height = bigEndian(data + 4);
            const int depth = data[8], colour = data[9], interlace = data[12];
            // Deeper, shallower or interlaced pictures lay out their rows differently from what
            // the loop below expects, so they are left to libpng.
            if (depth != 8 || data[10] != 0 || data[11] != 0 || interlace != 0) return nullptr;
            if (colour == 2) channels = 3;
            else if (colour == 6) channels = 4;
            else return nullptr;
            header = true;
        } else if (std::memcmp(type, "IDAT", 4) == 0) {
            // One zlib stream may be split over several IDAT chunks at any byte, so the parts are
            // joined before inflating.
            compressed.insert(compressed.end(), data, data + length);
        } else if (std::memcmp(type, "IEND", 4) == 0) {
            end = true;
        } else if (std::memcmp(type, "tRNS", 4) == 0 || std::memcmp(type, "PLTE", 4) == 0) {
            return nullptr;  // a colour key: the general reader honours it
        }
        pos += 12 + length;
    }
    // The side limit also bounds the sizes computed below and lets width and height be cast to
    // int.
    if (!header || !end || width == 0 || height == 0 || width > 16384 || height > 16384) return nullptr;

    const std::size_t rowBytes = static_cast<std::size_t>(width) * static_cast<std::size_t>(channels);
    // Each row is preceded by one filter byte: 1080x1920 in RGB takes (3240 + 1) * 1920 = 6222720
    // bytes.
    const std::size_t rawSize = (rowBytes + 1) * height;
    // Every byte is written before it is read: no clearing of fresh memory.
    const std::unique_ptr<unsigned char[]> rawBytes(new unsigned char[rawSize]);
    unsigned char* raw = rawBytes.get();
    // A decompressor must not serve two threads at once, so each thread keeps its own and reuses
    // it from picture to picture.
    static thread_local std::unique_ptr<libdeflate_decompressor, FreeDecompressor> inflater(
        libdeflate_alloc_decompressor());
    if (!inflater) return nullptr;
    std::size_t got = 0;
    // Passing &got lets a stream that ends early count as a success, hence the second test: a
    // short one would leave the last rows unwritten.
    if (libdeflate_zlib_decompress(inflater.get(), compressed.data(), compressed.size(), raw,
                                   rawSize, &got) != LIBDEFLATE_SUCCESS ||
        got != rawSize)
        return nullptr;

    // Pixels of our own, not cleared first (every one is written below),
    // handed to the surface to free as its own.
    const std::size_t pitch = std::size_t{width} * 4;
    // Must come from SDL's allocator, because SDL_FreeSurface() will release it.
    void* pixels = SDL_malloc(pitch * height);
    SDL_Surface* surface =
        pixels ? SDL_CreateRGBSurfaceWithFormatFrom(pixels, static_cast<int>(width),
                                                    static_cast<int>(height), 32,
                                                    static_cast<int>(pitch), SDL_PIXELFORMAT_ARGB8888)
               : nullptr;
    if (!surface) {
        SDL_free(pixels);
        return nullptr;
    }
    // While this flag is set SDL takes the pixels for someone else's and does not free them. Once
    // it is cleared, freeing the surface is enough, as on the bad filter path below.
    surface->flags &= ~static_cast<Uint32>(SDL_PREALLOC);
    // Without an alpha channel the picture is known opaque.
    if (surface && opaque && channels == 3) *opaque = true;
    const std::vector<unsigned char> zeros(rowBytes, 0);
    const unsigned char* prev = zeros.data();
    for (std::uint32_t y = 0; y < height; ++y) {
        unsigned char* row = &raw[y * (rowBytes + 1)];
        const bool ok = channels == 3 ? unfilter<3>(row[0], row + 1, prev, rowBytes)
                                      : unfilter<4>(row[0], row + 1, prev, rowBytes);
        if (!ok) {
            SDL_FreeSurface(surface);
            return nullptr;
        }
        // The next row's filter works on unfiltered bytes, so rows must be undone from top to
        // bottom and kept until the following one is done.
        prev = row + 1;
        auto* out = reinterpret_cast<std::uint32_t*>(static_cast<unsigned char*>(surface->pixels) +
                                                     static_cast<std::size_t>(y) *
                                                         static_cast<std::size_t>(surface->pitch));
        const unsigned char* in = row + 1;
        if (channels == 3) {
            // The file holds R, G, B in byte order: 10 20 30 in hex becomes the word FF102030.
            for (std::uint32_t x = 0; x < width; ++x, in += 3)
                out[x] = 0xFF000000u | std::uint32_t{in[0]} << 16 | std::uint32_t{in[1]} << 8 | in[2];
        } else {
            for (std::uint32_t x = 0; x < width; ++x, in += 4)
                out[x] = std::uint32_t{in[3]} << 24 | std::uint32_t{in[0]} << 16 |
                         std::uint32_t{in[1]} << 8 | in[2];
        }
    }
    return surface;
}

}  // namespace

std::optional<std::pair<int, int>> pngSize(const std::filesystem::path& file) {
    static const unsigned char kStart[16] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n',
                                             0,    0,   0,   13,  'I',  'H',  'D',  'R'};
    unsigned char head[24];
    std::ifstream in(file, std::ios::binary);
    // A missing file and one shorter than 24 bytes both fail the read and give no size, as does
    // anything that does not start with an IHDR chunk.
    if (!in.read(reinterpret_cast<char*>(head), sizeof head) || std::memcmp(head, kStart, 16) != 0)
        return std::nullopt;
    const std::uint32_t w = bigEndian(head + 16), h = bigEndian(head + 20);
    if (w == 0 || h == 0 || w > 16384 || h > 16384) return std::nullopt;
    return std::pair{static_cast<int>(w), static_cast<int>(h)};
}

namespace {

// Any other PNG (palette, grey, 16-bit, interlaced, a colour key), through
// libpng, into ARGB8888; null (SDL_GetError says why) when it is no PNG or
// broken.
SDL_Surface* readAnyPng(const std::vector<unsigned char>& bytes, bool* opaque) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) {
        SDL_SetError("%s", image.message);
        return nullptr;
    }
    // Taken before the next line replaces the file's own format with the one asked for.
    const bool alpha = (image.format & PNG_FORMAT_FLAG_ALPHA) != 0;
    image.format = PNG_FORMAT_BGRA;  // ARGB8888 as it lies in memory
    SDL_Surface* surface = image.width > 16384 || image.height > 16384
                               ? nullptr
                               : SDL_CreateRGBSurfaceWithFormat(0, static_cast<int>(image.width),
                                                                static_cast<int>(image.height), 32,
                                                                SDL_PIXELFORMAT_ARGB8888);
    if (!surface) {
        // libpng holds its read state from the successful begin until the finish, so leaving in
        // between must free it.
        png_image_free(&image);
        SDL_SetError("the picture is too large");
        return nullptr;
    }
    if (!png_image_finish_read(&image, nullptr, surface->pixels, surface->pitch, nullptr)) {
        SDL_SetError("%s", image.message);
        png_image_free(&image);
        SDL_FreeSurface(surface);
        return nullptr;
    }
    // Set only when the file has no transparency at all. Otherwise it is left alone, and the
    // picture cache looks through the pixels itself.
    if (opaque && !alpha) *opaque = true;
    return surface;
}

// Pictures in another format than PNG go to SDL_image, loaded the first
// time one is met: the start of the app does not pay for its many libraries.
SDL_Surface* readOtherFormat(const std::vector<unsigned char>& bytes) {
    using LoadRw = SDL_Surface* (*)(SDL_RWops*, int);
    // Runs once, even when several threads arrive together, and a failure is remembered too. The
    // library is never unloaded, since the function pointer stays in use.
    static const LoadRw load = [] {
        void* library = SDL_LoadObject("libSDL2_image-2.0.so.0");
        return library ? reinterpret_cast<LoadRw>(SDL_LoadFunction(library, "IMG_Load_RW")) : nullptr;
    }();
    if (!load) {
        SDL_SetError("not a PNG, and SDL_image is not installed to read other formats");
        return nullptr;
    }
    SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
    // The 1 has SDL_image close rw, whether or not the load succeeds.
    return rw ? load(rw, 1) : nullptr;
}

std::uint32_t littleEndian16(const unsigned char* p) { return std::uint32_t{p[0]} | std::uint32_t{p[1]} << 8; }
std::uint32_t littleEndian32(const unsigned char* p) {
    return littleEndian16(p) | littleEndian16(p + 2) << 16;
}

// The width and height a picture file names in its header (PNG, JPEG, GIF,
// BMP); none for a format not looked into or a header cut short.
std::optional<std::pair<long long, long long>> namedSize(const std::vector<unsigned char>& b) {
    const std::size_t n = b.size();
    if (n >= 24 && b[0] == 0x89 && std::memcmp(&b[12], "IHDR", 4) == 0)
        return std::pair{static_cast<long long>(bigEndian(&b[16])), static_cast<long long>(bigEndian(&b[20]))};
    if (n >= 10 && std::memcmp(b.data(), "GIF8", 4) == 0)
        return std::pair{static_cast<long long>(littleEndian16(&b[6])),
                         static_cast<long long>(littleEndian16(&b[8]))};
    if (n >= 26 && b[0] == 'B' && b[1] == 'M') {
        // A BMP height may be negative, which means that its rows run from top to bottom. It is
        // widened before the sign is turned, as the lowest 32-bit value has no positive
        // counterpart.
        const auto h = static_cast<std::int32_t>(littleEndian32(&b[22]));
        return std::pair{static_cast<long long>(static_cast<std::int32_t>(littleEndian32(&b[18]))),
                         h < 0 ? -static_cast<long long>(h) : static_cast<long long>(h)};
    }
    if (n >= 4 && b[0] == 0xFF && b[1] == 0xD8) {
        // The first start-of-frame marker holds the size.
        std::size_t pos = 2;
        // Four bytes are needed at each step: the marker's two and the segment length's two.
        while (pos + 4 <= n && b[pos] == 0xFF) {
            const unsigned marker = b[pos + 1];
            // Extra FF bytes may pad the space before a marker.
            if (marker == 0xFF) {
                ++pos;
                continue;
            }
            // These markers stand alone, with no length after them to skip by.
            if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD8)) {
                pos += 2;
                continue;
            }
            // The three left out share the number range but start other kinds of segment, which
            // hold no picture size.
            const bool frame = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 &&
                               marker != 0xCC;
            // Marker, length and sample depth take five bytes, then the height comes before the
            // width: 07 80 04 38 is 1080 wide and 1920 high.
            if (frame && pos + 9 <= n)
                return std::pair{static_cast<long long>(b[pos + 7] << 8 | b[pos + 8]),
                                 static_cast<long long>(b[pos + 5] << 8 | b[pos + 6])};
            // The length counts its own two bytes but not the marker's: a segment of length 16
            // moves pos by 18.
            pos += 2 + (std::size_t{b[pos + 2]} << 8 | b[pos + 3]);
        }
    }
    return std::nullopt;
}

// A zero or negative side is not over budget; such a file goes on to the decoders.
bool overBudget(long long w, long long h) { return w > 0 && h > 0 && w * h > kMaxPicturePixels; }

std::string refusal(const std::filesystem::path& file, long long w, long long h) {
    return "the picture " + file.string() + " is " + std::to_string(w) + "x" + std::to_string(h) +
           " pixels, more than the app draws (at most " + std::to_string(kMaxPicturePixels) +
           "); drawn as a flat rectangle";
}

}  // namespace

bool savePngFile(SDL_Surface* surface, const std::filesystem::path& file, std::string& error) {
    // The copy has the one layout that the writer is told of below, whatever the caller's format,
    // and leaves the caller's surface untouched.
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_ARGB8888, 0);
    if (!rgba) {
        error = std::string("cannot write ") + file.string() + ": " + SDL_GetError();
        return false;
    }
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(rgba->w);
    image.height = static_cast<png_uint_32>(rgba->h);
    image.format = PNG_FORMAT_BGRA;
    const bool ok = png_image_write_to_file(&image, file.string().c_str(), 0, rgba->pixels,
                                            rgba->pitch, nullptr) != 0;
    if (!ok) error = "cannot write " + file.string() + ": " + image.message;
    png_image_free(&image);
    SDL_FreeSurface(rgba);
    return ok;
}

// The caller owns the surface returned. *opaque is only ever set to true, so it must start as
// false; *refused is filled only when the picture is turned down for its size.
SDL_Surface* readPicture(const std::filesystem::path& file, bool* opaque, std::string* refused) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        SDL_SetError("cannot open %s", file.string().c_str());
        return nullptr;
    }
    in.seekg(0, std::ios::end);
    const std::streamoff size = in.tellg();
    in.seekg(0);
    std::vector<unsigned char> bytes(size > 0 ? static_cast<std::size_t>(size) : 0);
    if (!in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()))) {
        SDL_SetError("cannot read %s", file.string().c_str());
        return nullptr;
    }
    // Checked before decoding, so that a small file naming a vast picture costs no memory for its
    // pixels.
    if (const auto named = namedSize(bytes); named && overBudget(named->first, named->second)) {
        if (refused) *refused = refusal(file, named->first, named->second);
        return nullptr;
    }
    if (SDL_Surface* s = readPlainPng(bytes, opaque)) return s;
    static const unsigned char kSignature[4] = {0x89, 'P', 'N', 'G'};
    // A PNG that the quick path turned down ends here, so a broken one keeps libpng's message and
    // is not tried with SDL_image.
    if (bytes.size() >= 4 && std::memcmp(bytes.data(), kSignature, 4) == 0) return readAnyPng(bytes, opaque);
    SDL_Surface* s = readOtherFormat(bytes);
    // Catches formats whose header namedSize() does not know; their size shows only once they are
    // decoded.
    if (s && overBudget(s->w, s->h)) {
        if (refused) *refused = refusal(file, s->w, s->h);
        SDL_FreeSurface(s);
        return nullptr;
    }
    return s;
}

}  // namespace frontends::sdl

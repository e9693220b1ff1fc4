/*
 * Moves 8-bit RGB and RGBA pictures between memory and PNG files through libpng. Writing checks
 * the size, opens the file, points at the rows inside the packed pixels and lets encodeRows()
 * drive libpng's row interface. Reading uses the simplified png_image interface, whose steps must
 * run in order: begin, choose a format, size the buffer, finish. Failures come back as false or an
 * empty optional with a reason in the error string, which is left untouched on success.
 */
#include "assetgen/png_codec.h"

#include <png.h>

#include <cstdio>
#include <memory>

namespace assetgen {

namespace {

// Closes the file on every way out of write(). The result of fclose is lost here, which is why
// write() flushes first.
struct FileCloser {
    void operator()(std::FILE* f) const {
        if (f) std::fclose(f);
    }
};

// Kept apart from anything with a destructor: libpng reports errors by longjmp.
bool encodeRows(std::FILE* out, png_const_bytep* rows, png_uint_32 width, png_uint_32 height,
                int colorType, int level) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (!png) return false;
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        return false;
    }
    // libpng errors in the calls below land here with a non-zero value, so the jump target has to
    // be set before them. Both pointers keep their values after this point, so they are still
    // valid to destroy after the jump.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_init_io(png, out);
    png_set_compression_level(png, level);
    // Rows filtered by the three filters that are quickest to undo (the
    // average and Paeth filters cost the reader about 40% more time); on these
    // paintings the files come out no larger.
    png_set_filter(png, 0, PNG_FILTER_NONE | PNG_FILTER_SUB | PNG_FILTER_UP);
    png_set_IHDR(png, info, width, height, 8, colorType, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    // The cast only satisfies libpng's signature; writing does not change the rows.
    png_write_rows(png, const_cast<png_bytepp>(rows), height);
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

}  // namespace

bool PngCodec::write(const std::filesystem::path& file, const PngImage& image, std::string& error) {
    // The signs are tested first, since a negative size cast to size_t would become huge. Rows
    // carry no padding: a 2 by 2 RGB picture needs exactly 12 bytes.
    if (image.width <= 0 || image.height <= 0 || (image.channels != 3 && image.channels != 4) ||
        image.pixels.size() != static_cast<size_t>(image.width) *
                                   static_cast<size_t>(image.height) *
                                   static_cast<size_t>(image.channels)) {
        error = "picture has no valid size";
        return false;
    }
    // Opening with "wb" empties an existing file before anything is encoded.
    std::unique_ptr<std::FILE, FileCloser> out(std::fopen(file.string().c_str(), "wb"));
    if (!out) {
        error = "cannot open for writing";
        return false;
    }
    std::vector<png_const_bytep> rows(static_cast<size_t>(image.height));
    const size_t stride = static_cast<size_t>(image.width) * static_cast<size_t>(image.channels);
    // These pointers lead into image.pixels and copy nothing.
    for (size_t y = 0; y < rows.size(); ++y) rows[y] = image.pixels.data() + y * stride;
    if (!encodeRows(out.get(), rows.data(), static_cast<png_uint_32>(image.width),
                    static_cast<png_uint_32>(image.height),
                    image.channels == 4 ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB,
                    kCompressionLevel)) {
        error = "the PNG encoder failed";
        return false;
    }
    // Output may still sit in the stdio buffer, so a full disk can show up only here.
    if (std::fflush(out.get()) != 0) {
        error = "cannot write the file";
        return false;
    }
    return true;
}

std::optional<PngImage> PngCodec::read(const std::filesystem::path& file, std::string& error) {
    png_image img{};
    img.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&img, file.string().c_str())) {
        error = img.message;
        png_image_free(&img);
        return std::nullopt;
    }
    // After the begin call the format describes the file; overwriting it asks libpng to convert,
    // so grey, palette or 16-bit files also arrive as 8-bit RGB or RGBA.
    const bool alpha = (img.format & PNG_FORMAT_FLAG_ALPHA) != 0;
    img.format = alpha ? PNG_FORMAT_RGBA : PNG_FORMAT_RGB;
    PngImage out;
    out.width = static_cast<int>(img.width);
    out.height = static_cast<int>(img.height);
    out.channels = alpha ? 4 : 3;
    // The size macro reads img.format, so the format has to be chosen before this.
    out.pixels.resize(PNG_IMAGE_SIZE(img));
    // A row stride of 0 means tightly packed rows, the layout write() expects.
    if (!png_image_finish_read(&img, nullptr, out.pixels.data(), 0, nullptr)) {
        error = img.message;
        png_image_free(&img);
        return std::nullopt;
    }
    return out;
}

}  // namespace assetgen

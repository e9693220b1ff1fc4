#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace assetgen {

struct PngImage {
    int width = 0;
    int height = 0;
    int channels = 0;  // 3 (RGB) or 4 (RGBA)
    std::vector<std::uint8_t> pixels;
};

class PngCodec {
  public:
    // Moderate compression: the files are build products, and speed matters more.
    static constexpr int kCompressionLevel = 4;

    // Writes 8-bit RGB or RGBA rows; on failure returns false and says why in `error`.
    static bool write(const std::filesystem::path& file, const PngImage& image, std::string& error);
    // Reads a file as it is stored (RGB stays RGB, RGBA stays RGBA).
    static std::optional<PngImage> read(const std::filesystem::path& file, std::string& error);
};

}  // namespace assetgen

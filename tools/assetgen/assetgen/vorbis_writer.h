#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

#include "assetgen/audio_buffer.h"

namespace assetgen {

// Encodes a buffer as Ogg Vorbis. The stream serial number is given, not drawn at random,
// so that the same sound always makes the same bytes.
class VorbisWriter {
  public:
    static constexpr float kQuality = 0.3f;

    static bool write(const std::filesystem::path& file, const AudioBuffer& audio,
                      std::uint32_t serial, const std::string& title, std::string& error);
};

}  // namespace assetgen

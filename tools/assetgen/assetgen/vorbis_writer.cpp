/*
 * Encodes an audio buffer to an Ogg Vorbis file with libvorbis. write() checks the input, opens
 * the file and drives an Encoder through start(), headers() and feed(), in that order. Samples
 * become blocks, blocks become packets and packets become Ogg pages, which go to the file as they
 * fill. A failing step returns false, and write() turns it into an error text.
 */
#include "assetgen/vorbis_writer.h"

#include <vorbis/vorbisenc.h>

#include <algorithm>
#include <cstdio>
#include <memory>

namespace assetgen {

namespace {

struct FileCloser {
    void operator()(std::FILE* f) const {
        if (f) std::fclose(f);
    }
};

// Owns the encoder's C structures for the length of one file.
class Encoder {
  public:
    Encoder() {
        vorbis_info_init(&info_);
        vorbis_comment_init(&comment_);
    }
    // Clears in reverse order of setup, since the block and the analysis state refer to the info
    // structure. The flags skip parts that start() never reached, so a failed start still cleans
    // up correctly.
    ~Encoder() {
        if (streamStarted_) ogg_stream_clear(&stream_);
        if (blockStarted_) vorbis_block_clear(&block_);
        if (dspStarted_) vorbis_dsp_clear(&dsp_);
        vorbis_comment_clear(&comment_);
        vorbis_info_clear(&info_);
    }
    // The C structures own heap memory, and a copy would free it twice.
    Encoder(const Encoder&) = delete;
    Encoder& operator=(const Encoder&) = delete;

    bool start(int channels, int rate, std::uint32_t serial, const std::string& title) {
        if (vorbis_encode_init_vbr(&info_, channels, rate, VorbisWriter::kQuality) != 0)
            return false;
        if (!title.empty()) vorbis_comment_add_tag(&comment_, "TITLE", title.c_str());
        if (vorbis_analysis_init(&dsp_, &info_) != 0) return false;
        dspStarted_ = true;
        if (vorbis_block_init(&dsp_, &block_) != 0) return false;
        blockStarted_ = true;
        // Drops the top bit so the serial fits a non-negative int: 0x80000005 becomes 5. Serials
        // that differ only in that bit therefore come out equal.
        if (ogg_stream_init(&stream_, static_cast<int>(serial & 0x7fffffffu)) != 0) return false;
        streamStarted_ = true;
        return true;
    }

    bool headers(std::FILE* out) {
        ogg_packet id, comm, code;
        if (vorbis_analysis_headerout(&dsp_, &comment_, &id, &comm, &code) != 0) return false;
        ogg_stream_packetin(&stream_, &id);
        ogg_stream_packetin(&stream_, &comm);
        ogg_stream_packetin(&stream_, &code);
        ogg_page page;
        // Flush, unlike pageout, emits pages that are not yet full, so the three header packets
        // are written out and audio starts on a fresh page, as Vorbis in Ogg requires.
        while (ogg_stream_flush(&stream_, &page) != 0)
            if (!writePage(out, page)) return false;
        return true;
    }

    bool feed(std::FILE* out, const AudioBuffer& audio) {
        const std::size_t chunk = 1024;
        const int channels = audio.channels();
        for (std::size_t at = 0; at < audio.frames(); at += chunk) {
            // The last chunk may be short: 2500 frames go in as 1024, 1024 and 452.
            const std::size_t n = std::min(chunk, audio.frames() - at);
            float** buffer = vorbis_analysis_buffer(&dsp_, static_cast<int>(n));
            for (int c = 0; c < channels; ++c) {
                const auto& src = audio.channel(c);
                for (std::size_t i = 0; i < n; ++i)
                    buffer[c][i] = std::clamp(src[at + i], -1.0f, 1.0f);
            }
            vorbis_analysis_wrote(&dsp_, static_cast<int>(n));
            if (!drain(out)) return false;
        }
        // A count of zero tells the encoder that the input has ended; the drain after it brings
        // out the remaining blocks and the final page.
        vorbis_analysis_wrote(&dsp_, 0);
        return drain(out);
    }

  private:
    // Runs after each chunk and takes whatever is ready, which may be nothing, as the encoder
    // holds samples back until a block is complete.
    bool drain(std::FILE* out) {
        while (vorbis_analysis_blockout(&dsp_, &block_) == 1) {
            vorbis_analysis(&block_, nullptr);
            vorbis_bitrate_addblock(&block_);
            ogg_packet packet;
            while (vorbis_bitrate_flushpacket(&dsp_, &packet) == 1) {
                ogg_stream_packetin(&stream_, &packet);
                ogg_page page;
                while (ogg_stream_pageout(&stream_, &page) != 0)
                    if (!writePage(out, page)) return false;
            }
        }
        return true;
    }

    // A short write counts as failure, for header and body alike.
    static bool writePage(std::FILE* out, const ogg_page& page) {
        return std::fwrite(page.header, 1, static_cast<std::size_t>(page.header_len), out) ==
                   static_cast<std::size_t>(page.header_len) &&
               std::fwrite(page.body, 1, static_cast<std::size_t>(page.body_len), out) ==
                   static_cast<std::size_t>(page.body_len);
    }

    vorbis_info info_{};
    vorbis_comment comment_{};
    vorbis_dsp_state dsp_{};
    vorbis_block block_{};
    ogg_stream_state stream_{};
    bool dspStarted_ = false;
    bool blockStarted_ = false;
    bool streamStarted_ = false;
};

}  // namespace

// Returns false with a reason in error, which stays untouched on success. Mono and stereo only;
// the input check comes before the open, so an empty buffer does not truncate an existing file.
bool VorbisWriter::write(const std::filesystem::path& file, const AudioBuffer& audio,
                         std::uint32_t serial, const std::string& title, std::string& error) {
    if (audio.frames() == 0 || audio.channels() < 1 || audio.channels() > 2) {
        error = "no sound to encode";
        return false;
    }
    std::unique_ptr<std::FILE, FileCloser> out(std::fopen(file.string().c_str(), "wb"));
    if (!out) {
        error = "cannot open for writing";
        return false;
    }
    Encoder enc;
    if (!enc.start(audio.channels(), audio.rate(), serial, title)) {
        error = "the Vorbis encoder refused the format";
        return false;
    }
    if (!enc.headers(out.get()) || !enc.feed(out.get(), audio)) {
        error = "cannot write the file";
        return false;
    }
    // stdio may still hold bytes in its buffer, so a full disk can first show up here.
    if (std::fflush(out.get()) != 0) {
        error = "cannot write the file";
        return false;
    }
    return true;
}

}  // namespace assetgen

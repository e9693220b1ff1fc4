/*
 * Tests run chosen jobs of a plan into a private folder and then open the files those jobs wrote,
 * so what gets checked is the finished output on disk. ScratchDir owns the folder, makeOnly fills
 * it, and decodeOgg and fileBytes read files back. Failure travels differently in each:
 * committedSheet throws, makeOnly returns false with a message in error, and decodeOgg returns an
 * empty optional.
 */
#pragma once
// Helpers of the asset generator's tests: a scratch folder, the committed cast sheet,
// and readers that look at what was written the way the game will.

#include <unistd.h>
#include <vorbis/vorbisfile.h>

#include <atomic>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "assetgen/asset_plan.h"
#include "assetgen/cast_sheet.h"

namespace assetgen {

class ScratchDir {
  public:
    ScratchDir() {
        // The process id separates test processes running at once, and the counter separates
        // folders within one process.
        static std::atomic<int> counter{0};
        path_ =
            std::filesystem::temp_directory_path() /
            ("lumitera-assetgen-" + std::to_string(::getpid()) + "-" + std::to_string(++counter));
        // Process ids are reused, so a killed run may have left a folder of this name; clearing it
        // keeps stale files from passing for fresh output.
        std::filesystem::remove_all(path_);
        std::filesystem::create_directories(path_);
    }
    ~ScratchDir() {
        // Passing an error_code keeps a failed clean-up from throwing out of the destructor, which
        // would end the process.
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;

    const std::filesystem::path& path() const { return path_; }

  private:
    std::filesystem::path path_;
};

inline std::filesystem::path castSheetPath() {
    return std::filesystem::path(LUMITERA_DATA_DIR) / "story" / "cast.json";
}

inline CastSheet committedSheet() {
    std::vector<std::string> faults;
    auto sheet = CastSheet::load(castSheetPath(), faults);
    if (!sheet) throw std::runtime_error("the committed cast sheet does not load");
    return *sheet;
}

inline std::string fileBytes(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Runs the named jobs of a plan into a folder; false if one is missing or fails.
inline bool makeOnly(const std::vector<AssetJob>& jobs, const std::vector<std::string>& names,
                     const std::filesystem::path& folder, std::string& error) {
    for (const std::string& name : names) {
        bool found = false;
        for (const AssetJob& job : jobs) {
            if (job.name != name) continue;
            found = true;
            if (!job.make(folder, error)) return false;
        }
        if (!found) {
            error = name + " is not in the plan";
            return false;
        }
    }
    return true;
}

struct DecodedClip {
    int channels = 0;
    long rate = 0;
    long frames = 0;
    float peak = 0;
    std::vector<float> first;  // the first channel, whole
};

inline std::optional<DecodedClip> decodeOgg(const std::filesystem::path& p) {
    OggVorbis_File vf;
    if (ov_fopen(p.string().c_str(), &vf) != 0) return std::nullopt;
    DecodedClip clip;
    const vorbis_info* info = ov_info(&vf, -1);
    clip.channels = info->channels;
    clip.rate = info->rate;
    int section = 0;
    while (true) {
        float** pcm = nullptr;
        // A read may return fewer than 4096 frames, so only 0 means the end; a negative result
        // drops the whole clip.
        const long n = ov_read_float(&vf, &pcm, 4096, &section);
        if (n < 0) {
            ov_clear(&vf);
            return std::nullopt;
        }
        if (n == 0) break;
        for (long i = 0; i < n; ++i) {
            // The peak spans every channel, while first keeps channel 0 alone.
            for (int c = 0; c < clip.channels; ++c)
                clip.peak = std::max(clip.peak, std::fabs(pcm[c][i]));
            clip.first.push_back(pcm[0][i]);
        }
        clip.frames += n;
    }
    ov_clear(&vf);
    return clip;
}

}  // namespace assetgen

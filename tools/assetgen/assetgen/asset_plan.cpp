/*
 * Turns a cast sheet into a list of jobs, each of which paints or synthesises one asset and writes
 * it to a folder when its make function is called. Building the list renders nothing. Pictures and
 * sounds both go through commit, which reports failure by returning false with the reason in
 * error; a picture job commits two files, the full image and its half-size copy.
 */
#include "assetgen/asset_plan.h"

#include <system_error>

#include "assetgen/background_painter.h"
#include "assetgen/blood_painter.h"
#include "assetgen/figure_painter.h"
#include "assetgen/half_size.h"
#include "assetgen/music_composer.h"
#include "assetgen/png_codec.h"
#include "assetgen/rng.h"
#include "assetgen/sound_designer.h"
#include "assetgen/ui_painter.h"
#include "assetgen/vorbis_writer.h"

namespace assetgen {

namespace {

// Written beside the target and renamed into place, so an interrupted run never leaves a
// half-written file under the real name.
bool commit(const std::filesystem::path& folder, const std::string& file,
            const std::function<bool(const std::filesystem::path&, std::string&)>& write,
            std::string& error) {
    const std::filesystem::path target = folder / file;
    std::filesystem::path temp = target;
    // Appends to the file name, as in "x.png.part"; /= would add a path component instead. Staying
    // in the target's folder keeps the rename within one directory.
    temp += ".part";
    if (!write(temp, error)) {
        // A failed clean-up is ignored so that error keeps the writer's own reason.
        std::error_code ignored;
        std::filesystem::remove(temp, ignored);
        return false;
    }
    std::error_code ec;
    std::filesystem::rename(temp, target, ec);
    if (ec) {
        error = "cannot move into place: " + ec.message();
        return false;
    }
    return true;
}

AssetJob picture(const std::string& name, std::function<Canvas()> paint, bool opaque) {
    AssetJob job;
    job.name = name;
    job.file = name + ".png";
    job.make = [name, paint = std::move(paint), opaque](const std::filesystem::path& folder,
                                                        std::string& error) {
        const Canvas c = paint();
        // The channel count has to match the buffer: rgb8 with 3, rgba8 with 4.
        const PngImage img{c.width(), c.height(), opaque ? 3 : 4, opaque ? c.rgb8() : c.rgba8()};
        // The half-size copy after the picture: the front-end takes no copy
        // older than its picture, so a run cut off between the two leaves
        // a stale copy unused.
        const auto write = [](const PngImage& image) {
            // Holds the image by reference, which is sound because commit calls the writer before
            // it returns and both images outlive that call.
            return [&image](const std::filesystem::path& path, std::string& err) {
                return PngCodec::write(path, image, err);
            };
        };
        if (!commit(folder, name + ".png", write(img), error)) return false;
        const std::filesystem::path halves = folder / HalfSize::kFolder;
        std::error_code ec;
        std::filesystem::create_directory(halves, ec);
        // Tests ec, not the return value, since create_directory also returns false when the
        // folder already exists, as it does for later pictures.
        if (ec) {
            error = "cannot make " + halves.string() + ": " + ec.message();
            return false;
        }
        const PngImage half = HalfSize::of(img);
        return commit(halves, name + ".png", write(half), error);
    };
    return job;
}

AssetJob sound(const std::string& name, const std::string& title,
               std::function<AudioBuffer()> make) {
    AssetJob job;
    job.name = name;
    job.file = name + ".ogg";
    job.make = [name, title, make = std::move(make)](const std::filesystem::path& folder,
                                                     std::string& error) {
        return commit(
            folder, name + ".ogg",
            [&](const std::filesystem::path& path, std::string& err) {
                // The audio is made inside the writer, so it exists only while its file is being
                // written.
                const AudioBuffer audio = make();
                // The number is derived from the name, not from the job's place in the list, so
                // adding or reordering entries leaves it unchanged.
                return VorbisWriter::write(path, audio, static_cast<std::uint32_t>(hashName(name)),
                                           title, err);
            },
            error);
    };
    return job;
}

}  // namespace

std::vector<AssetJob> AssetPlan::jobsFor(const CastSheet& sheet) {
    std::vector<AssetJob> jobs;
    // Each entry is captured by copy, because the jobs are returned and may run after the loop
    // variable and the sheet are gone.
    for (const MusicEntry& m : sheet.music())
        jobs.push_back(sound(m.slot, m.title, [m] { return MusicComposer::compose(m); }));
    // Backgrounds are the only pictures stored without alpha; figures, effects and interface
    // pieces keep theirs.
    for (const BackgroundEntry& b : sheet.backgrounds())
        jobs.push_back(picture(
            b.slot, [b] { return BackgroundPainter::paint(b); }, true));
    for (const FigureEntry& f : sheet.figures())
        jobs.push_back(picture(
            f.slot, [f] { return FigurePainter::paint(f); }, false));
    for (const EffectEntry& e : sheet.effects())
        jobs.push_back(picture(
            e.slot, [e] { return BloodPainter::paint(e); }, false));
    // The result of paint is dereferenced unchecked, so every name that pieces() lists must be one
    // that paint can draw.
    for (const UiPainter::Piece& p : UiPainter::pieces())
        jobs.push_back(picture(
            p.name, [name = p.name] { return *UiPainter::paint(name); }, false));
    for (const SoundEntry& s : sheet.sounds())
        jobs.push_back(sound(s.slot, s.what, [s] { return SoundDesigner::design(s); }));
    return jobs;
}

}  // namespace assetgen

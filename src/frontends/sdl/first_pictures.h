#pragma once
// The pictures a window's first frame draws, read at the sizes it draws them
// while the display connects, so that the window presents its first page as
// soon as it is open. Free of SDL's headers.

#include <filesystem>
#include <memory>

#include "engine/engine.h"
#include "frontends/drawing/letterbox.h"

namespace frontends::sdl {

struct PicturesRead;

// The pixel formats the pictures are read in, made while no other thread
// uses SDL (SDL keeps one description per format, made by the first to ask
// for it), and kept while this lives.
class PictureFormats {
public:
    PictureFormats();
    ~PictureFormats();
    PictureFormats(const PictureFormats&) = delete;
    PictureFormats& operator=(const PictureFormats&) = delete;

private:
    void* formats_[4] = {};
};

class PicturesAhead {
public:
    PicturesAhead();
    ~PicturesAhead();
    PicturesAhead(PicturesAhead&&) noexcept;
    PicturesAhead& operator=(PicturesAhead&&) noexcept;

    // Starts reading what the scene shown now draws (each live picture of
    // an active object) on threads of their own, from `assets` as the
    // window's picture cache reads it: at its pixel size in `box` when
    // `scaled` (SDL's own renderer keeps pictures at the size drawn), else at
    // its own. The window takes them (Window::adoptPictures); its first
    // frame renders its letters while they are read, as when it reads them
    // itself. A guess that turns out wrong (the window opened at another
    // size) costs a second read.
    static PicturesAhead start(const engine::Engine& engine, const Letterbox& box, bool scaled,
                               const std::filesystem::path& assets);
    // Waits for them to be read.
    PicturesRead take();
    bool started() const { return pending_ != nullptr; }

private:
    struct Pending;
    std::unique_ptr<Pending> pending_;
};

// Whether the window will draw with SDL's own renderer, as far as can be told
// before it opens (a GL renderer found to draw on the CPU is not foreseen).
bool drawsWithSdlsOwnRenderer();

}  // namespace frontends::sdl

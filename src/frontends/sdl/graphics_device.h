#pragma once
// Whether the machine has a graphics device that GL could draw with. Without
// one, Mesa draws GL on the CPU, with a thread per core and far more work
// than SDL's own renderer, which the window then uses without trying GL.

#include <filesystem>

namespace frontends::sdl {

// Looks for a DRM device (dri/card*, dri/renderD*) or NVIDIA's own
// (nvidia0) under `dev`.
bool hasGpuDevice(const std::filesystem::path& dev = "/dev");

}  // namespace frontends::sdl

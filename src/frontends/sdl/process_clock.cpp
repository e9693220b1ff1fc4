/*
 * Measures time since the process began by subtracting the kernel's start time from the boot
 * clock, and falls back to a steady clock counted from first use. Named steps are stamped with
 * that time into one list shared by all threads under a mutex.
 */
#include "frontends/sdl/process_clock.h"

#include <time.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <fstream>
#include <mutex>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace frontends::sdl {
namespace {

// Field 22 of /proc/self/stat: start time in clock ticks after boot.
double startSecondsAfterBoot() {
    std::ifstream in("/proc/self/stat");
    std::string stat;
    if (!std::getline(in, stat)) return -1;
    // The command name (field 2) may hold blanks; count from its closing ')'.
    const auto close = stat.rfind(')');
    if (close == std::string::npos) return -1;
    std::istringstream rest(stat.substr(close + 2));
    std::string field;
    // `rest` begins at field 3, so the last pass leaves field 22 in `field`.
    for (int i = 3; i <= 22; ++i)
        if (!(rest >> field)) return -1;
    const long ticks = sysconf(_SC_CLK_TCK);
    // At 100 ticks a second, 123456 gives 1234.56 seconds.
    return ticks > 0 ? std::stod(field) / static_cast<double>(ticks) : -1;
}

}  // namespace

double millisecondsSinceStart() {
    static const double start = startSecondsAfterBoot();
    timespec now{};
    // CLOCK_BOOTTIME counts time spent suspended, as the start time does; a clock that stops then
    // would give too little.
    if (start >= 0 && clock_gettime(CLOCK_BOOTTIME, &now) == 0)
        return (static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9 - start) *
               1000.0;
    static const auto first = std::chrono::steady_clock::now();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - first)
        .count();
}

namespace {
std::mutex stepsMutex;
std::vector<std::pair<std::string, double>>& steps() {
    static std::vector<std::pair<std::string, double>> noted;
    return noted;
}
}  // namespace

void noteStartStep(std::string_view step) {
    // Taken before the lock, so waiting for another thread does not lengthen the figure.
    const double ms = millisecondsSinceStart();
    std::lock_guard lock(stepsMutex);
    for (const auto& [name, at] : steps())
        if (name == step) return;
    steps().emplace_back(step, ms);
}

engine::TraceFields startSteps() {
    std::lock_guard lock(stepsMutex);
    engine::TraceFields out = engine::TraceFields::object();
    // Rounded to a tenth: 12.345 becomes 12.3.
    for (const auto& [name, at] : steps()) out[name] = std::round(at * 10) / 10;
    return out;
}

}  // namespace frontends::sdl

/*
 * Finds the first file or folder of a run that cannot be used and says why in one line. inputsOf
 * lists what the mode and the options call for, and startupInputFault puts each entry through the
 * check for its kind, stopping at the first fault. In the checks an empty string means that
 * nothing was found wrong.
 */
#include "app/startup_inputs.h"

#include <filesystem>
#include <fstream>
#include <system_error>
#include <vector>

#include "frontends/sdl/font_check.h"

namespace app {
namespace {

namespace fs = std::filesystem;

enum class Kind { Folder, File, Font };

struct Input {
    std::string name;  // how the reader named it: the option, or what it is
    std::string path;
    Kind kind;
};

std::string folderFault(const fs::path& path) {
    std::error_code ec;
    if (fs::is_directory(path, ec)) return {};
    return fs::exists(path, ec) ? "not a folder" : "no such folder";
}

// The folder test comes before the trial opening because on some systems a folder can be opened as
// a stream, which would let it pass as a file.
std::string fileFault(const fs::path& path) {
    std::error_code ec;
    if (!fs::exists(path, ec)) return "no such file";
    if (fs::is_directory(path, ec)) return "a folder, not a file";
    if (!std::ifstream(path, std::ios::binary)) return "cannot be read";
    return {};
}

// The inputs of this run, in the order they are refused.
std::vector<Input> inputsOf(const Options& o, const Folders& folders) {
    std::vector<Input> in;
    in.push_back(
        {o.data.empty() ? "the story data folder" : "--data", folders.data.string(), Kind::Folder});
    // For these modes the data folder is the only input looked at, even if other options are set.
    if (o.mode == Options::Mode::Check || o.mode == Options::Mode::Routes ||
        o.mode == Options::Mode::Map || o.mode == Options::Mode::Renumber)
        return in;
    // From here on only paths given as options are listed; a default layouts or assets folder is
    // not checked here. The script "-" is standard input, so it has no path to test.
    if (!o.layouts.empty()) in.push_back({"--layouts", o.layouts, Kind::Folder});
    if (!o.assets.empty()) in.push_back({"--assets", o.assets, Kind::Folder});
    if (!o.script.empty() && o.script != "-") in.push_back({"--script", o.script, Kind::File});
    if (o.mode == Options::Mode::Window && !o.font.empty())
        in.push_back({"--font", o.font, Kind::Font});
    return in;
}

}  // namespace

// A script "a.txt" that does not exist gives "--script a.txt: no such file".
std::string startupInputFault(const Options& o, const Folders& folders) {
    for (const Input& input : inputsOf(o, folders)) {
        std::string why;
        switch (input.kind) {
            case Kind::Folder:
                why = folderFault(input.path);
                break;
            case Kind::File:
                why = fileFault(input.path);
                break;
            case Kind::Font:
                why = fileFault(input.path);
                if (why.empty()) why = frontends::sdl::fontFileFault(input.path);
                break;
        }
        if (!why.empty()) return input.name + " " + input.path + ": " + why;
    }
    return {};
}

}  // namespace app

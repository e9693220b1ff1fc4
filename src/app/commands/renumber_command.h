#pragma once
// `lumitera renumber --day D --from N --by K [--data DIR]`: after the writer
// has inserted K lines at line N of day D's script (or removed -K lines from
// N on), moves every reference to a line >= N of that day by K, in every file
// that names the day's lines: its branch table, its cue sheet and the bible's
// list of bad ends (data/story/badends.tsv). A removal is refused while any
// file still names a removed line. The branch table records the renumbering,
// so that marks kept by line number in an earlier release's store find their
// lines again. Each file is written whole, through a temporary file renamed
// over it, and only when every file could be worked out; the command prints
// each change, then checks the folder as `lumitera check` does.

#include <cstdint>
#include <filesystem>
#include <iosfwd>
#include <string>
#include <vector>

namespace story {

struct RenumberRequest {
    std::filesystem::path dataDir;
    int day = 0;
    std::int32_t from = 0;
    std::int32_t by = 0;
};

// The exit status: 0 when the files were written and the folder passes the
// check, 2 when the request was refused (nothing written) or the check fails.
int runRenumberCommand(const RenumberRequest& request, std::ostream& out, std::ostream& err);

// One file's new text: every line reference >= from moved by `by`. `kind`
// says which references the file holds. Faults (a removed line still named)
// are appended as "FILE:LINE: message"; the text is then of no use.
enum class LineFileKind { BranchTable, CueSheet, BadEndList };
struct Renumbered {
    std::string text;
    std::vector<std::string> changes;  // "FILE:LINE: 7 -> 10"
    std::vector<std::string> faults;
};
Renumbered renumberText(LineFileKind kind, const std::string& path, const std::string& text,
                        int day, std::int32_t from, std::int32_t by);

}  // namespace story

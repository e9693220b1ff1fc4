/*
 * Moves a day's line references by editing the text of its files, so that the layout the writer
 * chose survives. The command first compares the script's line count with the branch table's, then
 * has renumberText work out each file in memory, and writes only when none of them names a removed
 * line. JSON files go through a small character scanner that knows the key each number stands
 * under; the list of bad ends is split by tabs and commas. Both paths hand their line numbers to
 * one Shifter, which moves them and collects the changes and faults. At the end the folder is read
 * again from disk and checked.
 */
#include "app/commands/renumber_command.h"

#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <system_error>

#include <unistd.h>

#include "story/checks/story_loader.h"
#include "story/model/story_shape.h"
#include "story/readers/message_text.h"

namespace story {
namespace {

constexpr const char* kWho = "lumitera renumber: ";

// Holds the rule for moving one number, shared by the JSON and the tab-separated paths. It keeps
// references to the path and the result, so both must outlive it.
struct Shifter {
    const std::string& path;
    std::int32_t from, by;
    Renumbered& out;

    bool removed(std::int64_t n) const { return by < 0 && n >= from && n < from - by; }

    // The new value of a line reference.
    std::int64_t shift(std::int64_t n, int line, const std::string& what) {
        // Tested before the move, since a removed line has no new number. The fault is recorded
        // and the walk goes on, so that one run reports every such reference in the text.
        if (removed(n)) {
            out.faults.push_back(path + ":" + std::to_string(line) + ": " + what + " names line " +
                                 std::to_string(n) + ", which is removed (lines " +
                                 std::to_string(from) + " to " + std::to_string(from - by - 1) +
                                 "); change it first");
            return n;
        }
        if (n < from) return n;
        out.changes.push_back(path + ":" + std::to_string(line) + ": " + what + " " +
                              std::to_string(n) + " -> " + std::to_string(n + by));
        return n + by;
    }
};

// Walks a JSON text and rewrites the whole numbers it chooses, leaving every
// other character as the writer wrote it.
class JsonRenumberer {
  public:
    // The nesting and the last string are kept between characters and not reset by run(), so each
    // text needs an object of its own.
    JsonRenumberer(LineFileKind kind, Shifter& shifter) : kind_(kind), s_(shifter) {}

    std::string run(const std::string& in) {
        std::string result;
        result.reserve(in.size() + 64);
        int line = 1;
        for (std::size_t i = 0; i < in.size();) {
            const char c = in[i];
            // Counting outside strings is enough, because JSON allows no raw newline within one.
            if (c == '\n') ++line;
            if (c == '"') {
                const std::size_t start = i++;
                // A backslash takes the next character with it, so an escaped quote does not end
                // the string. Digits within strings are copied here and never reach rewrite().
                while (i < in.size() && in[i] != '"') {
                    if (in[i] == '\\') ++i;
                    ++i;
                }
                ++i;
                std::string token = in.substr(start, i - start);
                result += token;
                // At this point a key and a string value look alike. Every string is remembered,
                // and only a following colon makes it the key of the current object.
                pendingKey_ = token.size() >= 2 ? token.substr(1, token.size() - 2) : "";
                continue;
            }
            if (c == '{' || c == '[') {
                // A list takes over the key of the object around it, while an object starts with
                // none until its first colon.
                stack_.push_back({c, c == '{' ? "" : keyHere()});
                if (c == '[') stack_.back().key = keyHere();
                result += c;
                ++i;
                continue;
            }
            if (c == ':') {
                if (!stack_.empty()) stack_.back().key = pendingKey_;
                result += c;
                ++i;
                continue;
            }
            if (c == '}' || c == ']') {
                // The position is taken in the result, not in the input, because rewritten numbers
                // may differ in length: 99 moved by 3 becomes 102 and pushes everything behind it
                // along by one. A stack of one level means that this brace closes the outermost
                // object.
                if (c == '}' && stack_.size() == 1 && kind_ == LineFileKind::BranchTable)
                    closingBrace_ = result.size();
                if (!stack_.empty()) stack_.pop_back();
                result += c;
                ++i;
                continue;
            }
            if (c == '-' || (c >= '0' && c <= '9')) {
                // Takes in the fraction and exponent as well, so that 1.5 reaches rewrite() as one
                // token and not as two whole numbers.
                std::size_t j = i + 1;
                while (j < in.size() && ((in[j] >= '0' && in[j] <= '9') || in[j] == '.' ||
                                         in[j] == 'e' || in[j] == 'E' || in[j] == '+' || in[j] == '-'))
                    ++j;
                const std::string number = in.substr(i, j - i);
                result += rewrite(number, line);
                i = j;
                continue;
            }
            result += c;
            ++i;
        }
        return result;
    }

    // Valid only after run(), and as an index into the text it returned. It is npos when no
    // outermost object was closed or the file is not a branch table.
    std::size_t closingBrace() const { return closingBrace_; }

  private:
    struct Level {
        char open;
        std::string key;  // the key this level's value stands under
    };

    // The key the innermost object gives its current value.
    std::string keyHere() const {
        // Lists are passed over, so a number deep in nested lists still finds its key: in {"a":
        // [[4, 9]]} both numbers stand under "a".
        for (auto it = stack_.rbegin(); it != stack_.rend(); ++it)
            if (it->open == '{') return it->key;
        return "";
    }
    // The key of the top-level object the value stands under.
    std::string topKey() const { return stack_.empty() ? "" : stack_.front().key; }

    std::string rewrite(const std::string& number, int line) {
        // Line numbers are whole, so a number with a fraction or an exponent is left as written.
        if (number.find_first_of(".eE") != std::string::npos || number == "-") return number;
        long long n = 0;
        try {
            n = std::stoll(number);
        } catch (...) {
            // A number too large for long long cannot be a line, and is kept as it stands.
            return number;
        }
        const std::string top = topKey();
        const std::string inner = keyHere();
        // These hold no current line numbers: one is the day, the other the record of earlier
        // renumberings, which must keep the values it was made with.
        if (top == "day" || top == "renumbered") return number;
        if (kind_ == LineFileKind::BranchTable) {
            if (inner == "wrong") return number;
            // Only the plain number under the outermost "lines" is the count. It bypasses shift()
            // because it changes by K wherever the edit lies: 120 with by 3 becomes 123.
            if (top == "lines" && stack_.size() == 1) {
                // The day's count of lines, not a reference to one.
                s_.out.changes.push_back(s_.path + ":" + std::to_string(line) + ": lines " +
                                         number + " -> " + std::to_string(n + s_.by));
                return std::to_string(n + s_.by);
            }
        }
        // The nearest key labels the change or fault in the messages.
        const std::string what = inner.empty() ? top : inner;
        return std::to_string(s_.shift(n, line, what));
    }

    LineFileKind kind_;
    Shifter& s_;
    std::vector<Level> stack_;
    std::string pendingKey_;
    std::size_t closingBrace_ = std::string::npos;
};

// The renumbering appended to the table's "renumbered" list (made when missing).
std::string recordRenumbering(const std::string& text, std::size_t closingBrace,
                              std::int32_t from, std::int32_t by) {
    const std::string entry = "[" + std::to_string(from) + ", " + std::to_string(by) + "]";
    const std::size_t key = text.find("\"renumbered\"");
    if (key != std::string::npos) {
        // The list is of pairs: its end is the "]" that closes its "[".
        std::size_t end = text.find('[', key);
        // Counts brackets so that the inner pairs do not end the search: in [[5, 2]] the depth
        // goes 1, 2, 1, 0, and the last bracket is the one wanted.
        int depth = 0;
        for (; end < text.size(); ++end) {
            if (text[end] == '[') ++depth;
            if (text[end] == ']' && --depth == 0) break;
        }
        // The list is empty when the first character after its "[" that is not a blank is the
        // closing bracket. Then no comma is needed: [] becomes [[10, 3]], while [[5, 2]] becomes
        // [[5, 2], [10, 3]]. New entries go last, so the list stays in the order the renumberings
        // were made.
        const bool empty = text.find_first_not_of(" \n\t\r", text.find('[', key) + 1) == end;
        return text.substr(0, end) + (empty ? "" : ", ") + entry + text.substr(end);
    }
    if (closingBrace == std::string::npos) return text;
    // Steps back over the blanks before the brace, so that the comma lands directly behind the
    // last value and not on a line of its own.
    std::size_t last = closingBrace;
    while (last > 0 && (text[last - 1] == ' ' || text[last - 1] == '\n' || text[last - 1] == '\r' ||
                        text[last - 1] == '\t'))
        --last;
    return text.substr(0, last) + ",\n  \"renumbered\": [" + entry + "]\n" + text.substr(closingBrace);
}

// An empty file counts as read and gives an empty text; `out` is untouched when the file cannot be
// opened.
bool readWhole(const std::filesystem::path& p, std::string& out) {
    std::ifstream in(p, std::ios::binary);
    if (!in) return false;
    std::ostringstream s;
    s << in.rdbuf();
    out = s.str();
    return static_cast<bool>(in) || in.eof();
}

// Writes through a temporary file beside it, synced, then renamed over it.
std::string writeWhole(const std::filesystem::path& p, const std::string& text) {
    // Returns an empty string on success and the message otherwise.
    const std::filesystem::path tmp = p.string() + ".renumber-tmp";
    {
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        out << text;
        out.flush();
        if (!out) return "cannot write " + tmp.string();
    }
    // The sync comes before the rename, so that after a power cut the name does not stand for
    // contents that never reached the disk. The stream above has left its scope by now, so all its
    // bytes have been handed to the system.
    if (FILE* f = std::fopen(tmp.c_str(), "rb")) {
        ::fsync(fileno(f));
        std::fclose(f);
    }
    std::error_code ec;
    std::filesystem::rename(tmp, p, ec);
    if (ec) {
        std::filesystem::remove(tmp, ec);
        return "cannot replace " + p.string() + ": " + ec.message();
    }
    return {};
}

// Counts newlines, so text after the last newline is not counted: "a\nb" gives 1.
std::size_t countLines(const std::string& text) {
    std::size_t n = 0;
    for (char c : text) n += c == '\n';
    return n;
}

}  // namespace

// `day` matters only for the list of bad ends, which holds several days; a branch table or cue
// sheet belongs to one day as a whole. `path` is used just for messages.
Renumbered renumberText(LineFileKind kind, const std::string& path, const std::string& text,
                        int day, std::int32_t from, std::int32_t by) {
    Renumbered r;
    Shifter shifter{path, from, by, r};
    if (kind == LineFileKind::BadEndList) {
        // marker <TAB> day <TAB> first,second <TAB> title
        std::istringstream in(text);
        std::string row;
        int line = 0;
        while (std::getline(in, row)) {
            ++line;
            // Remembers whether the row ended in a newline, so that a file without one at its end
            // does not gain one.
            const bool lf = !in.eof() || (!text.empty() && text.back() == '\n');
            std::vector<std::string> fields;
            std::size_t start = 0, tab;
            while ((tab = row.find('\t', start)) != std::string::npos) {
                fields.push_back(row.substr(start, tab - start));
                start = tab + 1;
            }
            fields.push_back(row.substr(start));
            // Rows of other days and rows with fewer than three fields are copied unchanged.
            if (fields.size() >= 3 && fields[1] == std::to_string(day)) {
                std::string lines, n;
                std::istringstream nums(fields[2]);
                bool first = true;
                // Each part is moved by itself: "12,15" with from 10 and by 3 becomes "15,18". A
                // part that is not all digits is kept as it is.
                while (std::getline(nums, n, ',')) {
                    const bool digits = !n.empty() && n.find_first_not_of("0123456789") == std::string::npos;
                    lines += (first ? "" : ",") +
                             (digits ? std::to_string(shifter.shift(std::stoll(n), line, "bad end")) : n);
                    first = false;
                }
                fields[2] = lines;
                row.clear();
                for (std::size_t f = 0; f < fields.size(); ++f) row += (f ? "\t" : "") + fields[f];
            }
            r.text += row + (lf ? "\n" : "");
        }
        return r;
    }
    JsonRenumberer json(kind, shifter);
    r.text = json.run(text);
    // Must follow run(), whose result the brace position refers to.
    if (kind == LineFileKind::BranchTable) r.text = recordRenumbering(r.text, json.closingBrace(), from, by);
    return r;
}

int runRenumberCommand(const RenumberRequest& q, std::ostream& out, std::ostream& err) {
    namespace fs = std::filesystem;
    const StorySources sources = readStorySources(q.dataDir);
    if (q.day < 1 || q.day > sources.dayCount()) {
        err << kWho << "--day " << q.day << ": the story in " << q.dataDir.string() << " has "
            << (sources.dayCount() == 1 ? std::string("day 1 only")
                                        : "days 1 to " + std::to_string(sources.dayCount()))
            << "\n";
        return 2;
    }
    // A shift of zero would change no reference and still add a record to the table.
    if (q.by == 0) {
        err << kWho << "--by 0 moves nothing\n";
        return 2;
    }
    const fs::path script = q.dataDir / scriptFileName(q.day);
    const fs::path table = q.dataDir / branchFileName(q.day);
    const fs::path cues = q.dataDir / cueFileName(q.day);
    const fs::path badEnds = q.dataDir / "story" / "badends.tsv";

    std::string scriptText, tableText;
    if (!readWhole(script, scriptText) || !readWhole(table, tableText)) {
        err << kWho << "cannot read " << (scriptText.empty() ? script : table).string() << "\n";
        return 2;
    }
    // The script must already hold the lines inserted or be without the
    // lines removed: its count is the table's, moved by K.
    Diagnostics faults;
    const BranchTableFile parsed = readBranchTable(q.day, table.string(), tableText, faults);
    if (!parsed.table) {
        printDiagnostics(err, faults);
        err << kWho << "the branch table cannot be read; nothing changed\n";
        return 2;
    }
    // Widened to 64 bits so that the sum cannot overflow. A table of 120 lines with by 3 needs a
    // script of 123. After a successful run the table says 123 too, so repeating the same command
    // is refused instead of moving everything twice.
    const std::int64_t expected = static_cast<std::int64_t>(parsed.table->lines) + q.by;
    const std::size_t has = countLines(scriptText);
    if (static_cast<std::int64_t>(has) != expected || q.from < 0 ||
        q.from > parsed.table->lines) {
        err << kWho << script.string() << " holds " << has << " lines and its branch table gives "
            << parsed.table->lines << "; "
            << (q.by > 0 ? "insert the " + std::to_string(q.by) + " lines at line " +
                               std::to_string(q.from) + " first, so that it holds "
                         : "remove the " + std::to_string(-q.by) + " lines from line " +
                               std::to_string(q.from) + " first, so that it holds ")
            << expected << " (line " << q.from << " must lie within the day's "
            << parsed.table->lines << " lines); nothing changed\n";
        return 2;
    }

    struct Job {
        fs::path path;
        LineFileKind kind;
        std::string text;
        Renumbered result;
    };
    std::vector<Job> jobs = {{table, LineFileKind::BranchTable, tableText, {}},
                             {cues, LineFileKind::CueSheet, {}, {}}};
    std::error_code ec;
    // The list of bad ends is optional, while the cue sheet must be readable.
    if (fs::exists(badEnds, ec)) jobs.push_back({badEnds, LineFileKind::BadEndList, {}, {}});
    std::vector<std::string> refused;
    for (Job& j : jobs) {
        // The table's text was read above and is used again, so the text that was checked is the
        // one renumbered.
        if (j.text.empty() && !readWhole(j.path, j.text)) {
            err << kWho << "cannot read " << j.path.string() << "; nothing changed\n";
            return 2;
        }
        j.result = renumberText(j.kind, j.path.string(), j.text, q.day, q.from, q.by);
        // Refusals are gathered over all files before any is written, so the writer sees every
        // reference to mend at once.
        refused.insert(refused.end(), j.result.faults.begin(), j.result.faults.end());
    }
    if (!refused.empty()) {
        for (const auto& f : refused) err << f << "\n";
        err << kWho << "refused: " << refused.size()
            << (refused.size() == 1 ? " reference names" : " references name")
            << " a removed line; nothing changed\n";
        return 2;
    }
    for (const Job& j : jobs) {
        // A file in which no number moved is neither rewritten nor reported.
        if (j.result.text == j.text) continue;
        if (const std::string e = writeWhole(j.path, j.result.text); !e.empty()) {
            err << kWho << e << "\n";
            return 2;
        }
        for (const auto& c : j.result.changes) out << c << "\n";
        out << j.path.string() << ": " << j.result.changes.size()
            << (j.result.changes.size() == 1 ? " number" : " numbers") << " changed\n";
    }
    out << table.string() << ": the renumbering is recorded under \"renumbered\"\n";
    // Reads the folder afresh, so the check sees what was written and not the texts in memory.
    // Faults found now give status 2 although the files have changed.
    const Diagnostics after = checkStory(readStorySources(q.dataDir));
    if (!after.empty()) {
        printDiagnostics(err, after);
        err << kWho << "the files are renumbered, but the data has faults (above); mend them and "
                       "run lumitera check\n";
        return 2;
    }
    out << kWho << q.dataDir.string() << ": all checks hold\n";
    return 0;
}

}  // namespace story

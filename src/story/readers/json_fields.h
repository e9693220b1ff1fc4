#pragma once
// Checked values out of a parsed JSON table: every fault goes to the
// diagnostics at the line of the offending value, and reading goes on, so one
// pass shows every fault of a file. The story's table files (branch tables,
// cue sheets) read their own shapes on top of these.

#include <cstdint>
#include <initializer_list>
#include <map>
#include <optional>
#include <string>

#include "story/model/diagnostic.h"
#include "story/readers/json_tree.h"

namespace story {

// Line indices and counts above this are refused, so that sums of them stay
// well inside 32 bits.
inline constexpr std::int32_t kMaxTableNumber = 1'000'000;
// No day needs more entries than this in any list; longer lists are refused,
// which keeps every check of a table cheap.
inline constexpr std::size_t kMaxTableEntries = 1000;

// "parent.key" and "parent[i]", the paths faults name.
std::string joinPath(const std::string& parent, const std::string& key);
std::string indexPath(const std::string& parent, std::size_t index);

class JsonFields {
public:
    // With `lines`, the line of every value read is recorded under its path.
    JsonFields(std::string path, Diagnostics& out, std::map<std::string, int>* lines = nullptr)
        : path_(std::move(path)), out_(out), lines_(lines) {}

    bool ok() const { return ok_; }
    void fault(int line, std::string message);
    void note(const std::string& path, const JsonNode& node);

    struct ObjectCheck {
        bool isObject = false;
        bool complete = false;  // every allowed key is there
    };
    // An object with exactly the given keys, each once, and any of the
    // optional ones; unknown, repeated and missing keys are faults.
    ObjectCheck object(const JsonNode& node, const std::string& path,
                       std::initializer_list<const char*> allowed,
                       std::initializer_list<const char*> optional = {});
    // A whole number between 0 and kMaxTableNumber.
    std::optional<std::int32_t> number(const JsonNode& node, const std::string& path);
    // A list of at most kMaxTableEntries entries.
    bool list(const JsonNode& node, const std::string& path);

    // A day's file (its branch table, its cue sheet): parses `bytes` as the
    // file this reads, and checks that it is an object of exactly `keys`
    // whose "day" is `day`. Returns the root object, or null when the text is
    // no JSON object; the root lives as long as this reader.
    const JsonNode* dayFile(std::string_view bytes, int day, std::initializer_list<const char*> keys,
                            std::initializer_list<const char*> optional = {});

private:
    std::string path_;
    Diagnostics& out_;
    std::map<std::string, int>* lines_;
    bool ok_ = true;
    std::optional<JsonParse> parse_;
};

}  // namespace story

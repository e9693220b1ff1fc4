#pragma once
// A JSON document whose every value knows the line it stands on, so that a
// fault in a table file can be reported at the offending value. nlohmann-json
// does the parsing; this only records where each value was found.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "story/model/diagnostic.h"

namespace story {

struct JsonNode {
    enum class Kind { Null, Boolean, Integer, Float, String, Array, Object };

    Kind kind = Kind::Null;
    int line = 1;
    bool boolean = false;
    std::int64_t integer = 0;  // an unsigned value past the signed range is kept as Float
    double real = 0;
    std::string text;
    std::vector<JsonNode> items;    // array elements, or object values
    std::vector<std::string> keys;  // object keys, parallel to items, in file order

    bool isObject() const { return kind == Kind::Object; }
    bool isArray() const { return kind == Kind::Array; }
    // The first value under `key`, or null.
    const JsonNode* member(std::string_view key) const;
};

struct JsonParse {
    std::optional<JsonNode> root;  // empty when the text is no JSON document
    int errorLine = 0;
    std::string error;
};

// Nesting deeper than this is refused, which keeps every later walk of the
// tree shallow.
inline constexpr int kMaxJsonDepth = 32;

// Never throws.
JsonParse parseJsonWithLines(std::string_view text);

// The same for the file `path`; a text that is no JSON is reported in `out`
// ("not valid JSON: ...", at its line) and gives no tree.
JsonParse parseJsonFile(const std::string& path, std::string_view text, Diagnostics& out);

}  // namespace story

/*
 * Builds a tree of JsonNodes that know their line in the text. The JSON library's event parser
 * reads through TrackingIterator, which moves a shared pointer to the furthest byte taken;
 * TreeBuilder receives the events and, for each value, turns that pointer into a line with
 * LineCounter. Iterator and builder must therefore share one pointer and one text. An event that
 * returns false ends the parse, and result() then gives either the tree or an error with its line.
 */
#include "story/readers/json_tree.h"

#include <algorithm>
#include <iterator>
#include <limits>
#include <nlohmann/json.hpp>

#include "story/readers/message_text.h"

namespace story {

// With a repeated key the first one wins. The pointer refers into `items` and holds until that
// vector changes.
const JsonNode* JsonNode::member(std::string_view key) const {
    for (std::size_t i = 0; i < keys.size(); ++i) {
        if (keys[i] == key) return &items[i];
    }
    return nullptr;
}

namespace {

// Hands the parser one byte at a time and remembers the furthest byte it
// took, which is where the value just reported ends.
class TrackingIterator {
  public:
    using iterator_category = std::forward_iterator_tag;
    using value_type = char;
    using difference_type = std::ptrdiff_t;
    using pointer = const char*;
    using reference = const char&;

    TrackingIterator() = default;
    TrackingIterator(const char* p, const char** furthest) : p_(p), furthest_(furthest) {}

    reference operator*() const { return *p_; }
    TrackingIterator& operator++() {
        ++p_;
        // Copies of the iterator share the mark behind `furthest_`, so an older copy that lags
        // behind must not pull it back. The end iterator has none, hence the null test.
        if (furthest_ && p_ > *furthest_) *furthest_ = p_;
        return *this;
    }
    TrackingIterator operator++(int) {
        TrackingIterator old = *this;
        ++*this;
        return old;
    }
    bool operator==(const TrackingIterator& other) const { return p_ == other.p_; }
    bool operator!=(const TrackingIterator& other) const { return p_ != other.p_; }

  private:
    const char* p_ = nullptr;
    const char** furthest_ = nullptr;
};

// Counts lines up to a position; positions only move forward by a little at
// a time, so the count is kept and extended.
class LineCounter {
  public:
    explicit LineCounter(std::string_view text) : text_(text) {}

    int lineAt(std::size_t offset) {
        offset = std::min(offset, text_.size());
        while (pos_ < offset) {
            if (text_[pos_] == '\n') ++line_;
            ++pos_;
        }
        while (pos_ > offset) {
            --pos_;
            if (text_[pos_] == '\n') --line_;
        }
        return line_;
    }

  private:
    std::string_view text_;
    std::size_t pos_ = 0;
    int line_ = 1;
};

using Json = nlohmann::json;

class TreeBuilder {
  public:
    TreeBuilder(std::string_view text, const char** furthest)
        : text_(text), furthest_(furthest), lines_(text) {}

    bool null() { return add(JsonNode::Kind::Null); }
    bool boolean(bool value) {
        JsonNode* node = add(JsonNode::Kind::Boolean);
        if (node) node->boolean = value;
        return node;
    }
    bool number_integer(Json::number_integer_t value) {
        JsonNode* node = add(JsonNode::Kind::Integer);
        if (node) node->integer = value;
        return node;
    }
    bool number_unsigned(Json::number_unsigned_t value) {
        // Too large for the signed field: 9223372036854775808 is kept as a Float, so a check for
        // Integer refuses it instead of seeing a wrapped negative number.
        if (value >
            static_cast<Json::number_unsigned_t>(std::numeric_limits<std::int64_t>::max())) {
            JsonNode* node = add(JsonNode::Kind::Float);
            if (node) node->real = static_cast<double>(value);
            return node;
        }
        return number_integer(static_cast<std::int64_t>(value));
    }
    bool number_float(Json::number_float_t value, const Json::string_t&) {
        JsonNode* node = add(JsonNode::Kind::Float);
        if (node) node->real = value;
        return node;
    }
    bool string(Json::string_t& value) {
        JsonNode* node = add(JsonNode::Kind::String);
        if (node) node->text = std::move(value);
        return node;
    }
    bool binary(Json::binary_t&) { return fail("binary values are not JSON"); }
    bool start_object(std::size_t) { return open(JsonNode::Kind::Object); }
    bool key(Json::string_t& key) {
        // Held until the value arrives; add() then stores the two side by side.
        pendingKey_ = std::move(key);
        return true;
    }
    bool end_object() { return close(); }
    bool start_array(std::size_t) { return open(JsonNode::Kind::Array); }
    bool end_array() { return close(); }
    bool parse_error(std::size_t position, const std::string&,
                     const nlohmann::detail::exception& ex) {
        // The parser counts the bytes it has read, so the last one read is at position - 1.
        errorLine_ = lines_.lineAt(position == 0 ? 0 : position - 1);
        error_ = printableText(plainReason(ex.what()), 200);
        return false;
    }

    JsonParse result() {
        JsonParse parse;
        // Tested before root_, because a parse that failed midway can leave a partial tree there,
        // which must not pass for a whole one.
        if (!error_.empty()) {
            parse.errorLine = errorLine_ == 0 ? 1 : errorLine_;
            parse.error = error_;
        } else if (root_) {
            parse.root = std::move(root_);
        } else {
            parse.errorLine = 1;
            parse.error = "the file holds no JSON value";
        }
        return parse;
    }

  private:
    // The line of the value that ends where the parser has read up to. The
    // parser reads one byte past a number, so white space and a closing
    // bracket or comma there are stepped over.
    int currentLine() {
        // A byte count, so the last byte taken is at end - 1. For "[12, 5]" the parser has taken
        // the comma when it reports 12; stepping back leaves end at 3, and the line is that of the
        // digit 2.
        std::size_t end = static_cast<std::size_t>(*furthest_ - text_.data());
        while (end > 0) {
            const char c = text_[end - 1];
            if (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == ',' || c == ']' ||
                c == '}') {
                --end;
            } else {
                break;
            }
        }
        return lines_.lineAt(end == 0 ? 0 : end - 1);
    }

    // A container is added when it opens, so its line is that of its opening bracket. Growing
    // parent.items may move the siblings already there, but none of those is on stack_: only the
    // innermost open container gains children, so the pointers held there stay good.
    JsonNode* add(JsonNode::Kind kind) {
        JsonNode node;
        node.kind = kind;
        node.line = currentLine();
        if (stack_.empty()) {
            root_ = std::move(node);
            return &*root_;
        }
        JsonNode& parent = *stack_.back();
        if (parent.isObject()) parent.keys.push_back(std::move(pendingKey_));
        parent.items.push_back(std::move(node));
        return &parent.items.back();
    }

    bool open(JsonNode::Kind kind) {
        // Tested before the node is added; single values inside the deepest container allowed are
        // not counted.
        if (static_cast<int>(stack_.size()) >= kMaxJsonDepth) {
            return fail("the values are nested more than " + std::to_string(kMaxJsonDepth) +
                        " deep");
        }
        JsonNode* node = add(kind);
        stack_.push_back(node);
        return true;
    }

    bool close() {
        if (!stack_.empty()) stack_.pop_back();
        return true;
    }

    bool fail(std::string reason) {
        errorLine_ = currentLine();
        error_ = std::move(reason);
        return false;
    }

    // "[json.exception.parse_error.101] parse error at line 3, column 5: syntax
    // error while parsing value - invalid literal; last read: 'x'" becomes the
    // part after the position, which is what a writer needs.
    static std::string plainReason(std::string_view what) {
        const std::size_t column = what.find("column ");
        if (column != std::string_view::npos) {
            const std::size_t colon = what.find(": ", column);
            if (colon != std::string_view::npos) what.remove_prefix(colon + 2);
        } else if (const std::size_t bracket = what.find("] "); bracket != std::string_view::npos) {
            // Messages without a position lose only their bracketed name:
            // "[json.exception.out_of_range.406] number overflow parsing '1e999'" becomes "number
            // overflow parsing '1e999'".
            what.remove_prefix(bracket + 2);
        }
        return std::string(what);
    }

    std::string_view text_;
    const char** furthest_;
    LineCounter lines_;
    std::optional<JsonNode> root_;
    std::vector<JsonNode*> stack_;
    std::string pendingKey_;
    int errorLine_ = 0;
    std::string error_;
};

}  // namespace

JsonParse parseJsonWithLines(std::string_view text) {
    if (text.empty()) {
        JsonParse parse;
        parse.errorLine = 1;
        parse.error = "the file is empty";
        return parse;
    }
    const char* furthest = text.data();
    TreeBuilder builder(text, &furthest);
    try {
        TrackingIterator first(text.data(), &furthest);
        TrackingIterator last(text.data() + text.size(), nullptr);
        // The returned bool can be ignored, since the builder keeps the error of a failed parse.
        Json::sax_parse(first, last, &builder);
    } catch (const std::exception& e) {
        JsonParse parse;
        parse.errorLine = 1;
        parse.error = std::string("the file could not be read as JSON: ") + e.what();
        return parse;
    }
    return builder.result();
}

JsonParse parseJsonFile(const std::string& path, std::string_view text, Diagnostics& out) {
    JsonParse parse = parseJsonWithLines(text);
    // The caller gets the parse either way and tells failure by the empty root.
    if (!parse.root) out.push_back({path, parse.errorLine, "not valid JSON: " + parse.error});
    return parse;
}

}  // namespace story

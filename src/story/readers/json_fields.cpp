/*
 * Holds the form checks that the JSON readers share: each takes a node and its path, notes where
 * the node stands and reports a fault that names the path. A check that fails returns an empty or
 * false result, and the caller skips that value and goes on. dayFile comes first, since it parses
 * the text and owns the tree that the other checks walk.
 */
#include "story/readers/json_fields.h"

#include "story/readers/message_text.h"

namespace story {

// An empty parent is the root, so "day" stays "day", while "markers[2]" and "line" give
// "markers[2].line". Lookups by path depend on this exact spelling.
std::string joinPath(const std::string& parent, const std::string& key) {
    return parent.empty() ? key : parent + "." + key;
}

std::string indexPath(const std::string& parent, std::size_t index) {
    return parent + "[" + std::to_string(index) + "]";
}

// Clears ok_, which nothing here sets again, so one fault marks the reader for good.
void JsonFields::fault(int line, std::string message) {
    ok_ = false;
    out_.push_back({path_, line, std::move(message)});
}

// Does nothing for a reader without a map. A path noted twice keeps its first line.
void JsonFields::note(const std::string& path, const JsonNode& node) {
    if (lines_) lines_->emplace(path, node.line);
}

// Keys in allowed must be present, those in optional may be. complete turns false only for a
// missing key; unknown and doubled keys are reported but leave it true.
JsonFields::ObjectCheck JsonFields::object(const JsonNode& node, const std::string& path,
                                           std::initializer_list<const char*> allowed,
                                           std::initializer_list<const char*> optional) {
    note(path, node);
    if (!node.isObject()) {
        fault(node.line,
              (path.empty() ? std::string("the file") : path) + " must be an object { ... }");
        return {};
    }
    const std::string where = path.empty() ? "" : " in " + path;
    for (std::size_t i = 0; i < node.keys.size(); ++i) {
        const std::string& key = node.keys[i];
        bool known = false;
        for (const char* a : allowed) known = known || key == a;
        for (const char* a : optional) known = known || key == a;
        if (!known) {
            fault(node.items[i].line, "unknown key " + quoteText(key) + where);
            continue;
        }
        // Only earlier keys are compared, so a key written three times is reported twice, at its
        // second and third place. An unknown key never gets here.
        for (std::size_t j = 0; j < i; ++j) {
            if (node.keys[j] == key) {
                fault(node.items[i].line, "key " + quoteText(key) + " appears twice" + where);
                break;
            }
        }
    }
    ObjectCheck check{true, true};
    for (const char* a : allowed) {
        if (!node.member(a)) {
            fault(node.line, "missing key \"" + std::string(a) + "\"" + where);
            check.complete = false;
        }
    }
    return check;
}

std::optional<std::int32_t> JsonFields::number(const JsonNode& node, const std::string& path) {
    note(path, node);
    if (node.kind != JsonNode::Kind::Integer) {
        fault(node.line, path + " must be a whole number");
        return std::nullopt;
    }
    // Both ends are allowed, and the test comes before the cast, so the narrowing cannot change
    // the value.
    if (node.integer < 0 || node.integer > kMaxTableNumber) {
        fault(node.line, path + " is " + std::to_string(node.integer) +
                             "; it must lie between 0 and " + std::to_string(kMaxTableNumber));
        return std::nullopt;
    }
    return static_cast<std::int32_t>(node.integer);
}

bool JsonFields::list(const JsonNode& node, const std::string& path) {
    note(path, node);
    if (!node.isArray()) {
        fault(node.line, path + " must be a list [ ... ]");
        return false;
    }
    // An overlong list is refused whole, before its entries are looked at; one of exactly
    // kMaxTableEntries passes.
    if (node.items.size() > kMaxTableEntries) {
        fault(node.line, path + " holds " + std::to_string(node.items.size()) +
                             " entries; no day needs more than " + std::to_string(kMaxTableEntries));
        return false;
    }
    return true;
}

// The returned pointer leads into parse_, so it is valid only while this reader lives and until
// the next call. Null means no tree or a root that is no object; a wrong day number is a fault but
// still returns the root.
const JsonNode* JsonFields::dayFile(std::string_view bytes, int day,
                                    std::initializer_list<const char*> keys,
                                    std::initializer_list<const char*> optional) {
    parse_ = parseJsonFile(path_, bytes, out_);
    if (!parse_->root) return nullptr;
    const JsonNode& root = *parse_->root;
    // Read what is there even when keys are missing, so that one pass shows
    // every fault.
    if (!object(root, "", keys, optional).isObject) return nullptr;
    if (const JsonNode* n = root.member("day")) {
        if (auto v = number(*n, "day"); v && *v != day) {
            fault(n->line, "day is " + std::to_string(*v) + ", but this is the file of day " +
                               std::to_string(day));
        }
    }
    return &root;
}

}  // namespace story

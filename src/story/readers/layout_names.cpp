/*
 * Collects the object names of a layout into one set. The bytes go through parseJsonFile, the
 * top-level "objects" array is picked out, and collect gathers names recursively through
 * "children". On each early return names stays unset, so a caller can tell an unusable layout from
 * one that merely has no names.
 */
#include "story/readers/layout_names.h"

#include "story/readers/json_tree.h"

namespace story {
namespace {

// The tree is at most kMaxJsonDepth deep, so the walk is too.
void collect(const JsonNode& objects, std::set<std::string, std::less<>>& names) {
    for (const JsonNode& object : objects.items) {
        if (!object.isObject()) continue;
        const JsonNode* name = object.member("name");
        if (name && name->kind == JsonNode::Kind::String && !name->text.empty()) {
            names.insert(name->text);
        }
        const JsonNode* children = object.member("children");
        if (children && children->isArray()) collect(*children, names);
    }
}

}  // namespace

LayoutNames readLayoutNames(const std::string& path, std::string_view bytes, Diagnostics& out) {
    LayoutNames layout;
    layout.path = path;
    const JsonParse parse = parseJsonFile(path, bytes, out);
    if (!parse.root) return layout;
    const JsonNode* objects = parse.root->isObject() ? parse.root->member("objects") : nullptr;
    if (!objects || !objects->isArray()) {
        // A wrongly typed "objects" is reported at its own line, a missing one at the line of the
        // root.
        out.push_back({path, objects ? objects->line : parse.root->line,
                       "the layout must be an object whose \"objects\" is a list of objects"});
        return layout;
    }
    std::set<std::string, std::less<>> names;
    collect(*objects, names);
    layout.names = std::move(names);
    return layout;
}

}  // namespace story

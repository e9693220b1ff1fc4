/*
 * Gives each script line a key made from its text and its repeat count within the day, and keeps
 * both directions: index to key and key to index. The constructor fills both in one pass over the
 * story. Each day also keeps a pointer to its branch table inside the Story, so the Story must
 * outlive this object.
 */
#include "story/model/line_identity.h"

#include <map>

#include "engine/utf.h"
#include "story/model/all_novel.h"

namespace story {
namespace {

const std::string kNoIdentity;

// Saved marks depend on this result, so a change here would orphan them. The bytes are read as
// unsigned because a sign-extended one would alter the upper bits of the hash.
std::uint64_t fnv1a(std::string_view bytes) {
    std::uint64_t h = 0xcbf29ce484222325ull;
    for (unsigned char c : bytes) {
        h ^= c;
        h *= 0x100000001b3ull;
    }
    return h;
}

}  // namespace

std::string LineIdentities::identityOf(std::u16string_view text, int repeat) {
    static const char kHex[] = "0123456789abcdef";
    const std::uint64_t h = fnv1a(engine::utf16ToUtf8(std::u16string(text)));
    std::string id(16, '0');
    // Writes the highest four bits first: the shift runs from 60 at i = 0 down to 0 at i = 15.
    for (int i = 0; i < 16; ++i) id[static_cast<std::size_t>(i)] = kHex[(h >> (60 - 4 * i)) & 0xf];
    if (repeat > 0) id += "." + std::to_string(repeat);
    return id;
}

LineIdentities::LineIdentities(const Story& story) {
    for (int d = 1; d <= story.dayCount(); ++d) {
        Day day;
        day.table = story.branches().day(d);
        std::map<std::u16string_view, int> seen;
        const Story::Lines& lines = story.day(d);
        day.ids.reserve(lines.size());
        for (std::size_t i = 0; i < lines.size(); ++i) {
            // Yields the number of equal lines before this one, so the first gets 0 and no suffix.
            // Inserting an equal line earlier in the day therefore shifts the suffixes of those
            // after it.
            const int repeat = seen[lines[i]]++;
            day.ids.push_back(identityOf(lines[i], repeat));
            // emplace keeps the existing entry, so if two texts ever hashed alike, find would
            // return the earlier line.
            day.lines.emplace(day.ids.back(), static_cast<std::int32_t>(i));
        }
        days_.push_back(std::move(day));
    }
}

const std::string& LineIdentities::of(int day, std::int32_t index) const {
    if (day < 1 || day > static_cast<int>(days_.size()) || index < 0) return kNoIdentity;
    const Day& d = days_[static_cast<std::size_t>(day - 1)];
    return static_cast<std::size_t>(index) < d.ids.size() ? d.ids[static_cast<std::size_t>(index)]
                                                          : kNoIdentity;
}

std::optional<std::int32_t> LineIdentities::find(int day, std::string_view identity) const {
    if (day < 1 || day > static_cast<int>(days_.size())) return std::nullopt;
    const Day& d = days_[static_cast<std::size_t>(day - 1)];
    auto it = d.lines.find(std::string(identity));
    if (it == d.lines.end()) return std::nullopt;
    return it->second;
}

std::optional<std::int32_t> LineIdentities::originalIndexOf(int day, std::int32_t index) const {
    if (day < 1 || day > static_cast<int>(days_.size()) || index < 0) return std::nullopt;
    const Day& d = days_[static_cast<std::size_t>(day - 1)];
    // Without a table no renumbering is known, and the index is returned unchanged.
    return d.table ? d.table->originalIndexOf(index) : std::optional<std::int32_t>(index);
}

const LineIdentities& storyLineIdentities() {
    // The story is built once and never changes; before that, there is none.
    static std::optional<LineIdentities> built;
    static const LineIdentities none;
    if (built) return *built;
    // The empty result is not stored, so a later call can still build the real one. Callers should
    // ask again rather than hold on to an early reference.
    if (!AllNovel::isBuilt()) return none;
    built.emplace(AllNovel::story());
    return *built;
}

}  // namespace story

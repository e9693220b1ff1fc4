/*
 * Puts the story into AllNovel unless it is built already: readStory then returns nothing, which
 * keepStory counts as success.
 */
#include "game/story_start.h"

#include "story/model/all_novel.h"
#include "story/model/diagnostic.h"

namespace game {

std::optional<story::LoadResult> readStory(const std::filesystem::path& data, const story::EachOf& eachDay) {
    if (story::AllNovel::isBuilt()) return std::nullopt;
    return story::loadStory(data, eachDay);
}

bool keepStory(std::optional<story::LoadResult> read, std::ostream& err) {
    if (!read) return story::AllNovel::isBuilt();
    // Without a story only the diagnostics are used, and AllNovel stays as it was.
    if (!read->story) {
        story::printDiagnostics(err, read->diagnostics);
        return false;
    }
    story::AllNovel::build(std::move(*read->story));
    return true;
}

bool loadStory(const std::filesystem::path& data, std::ostream& err) {
    return keepStory(readStory(data), err);
}

}  // namespace game

/*
 * Holds the one Story of the whole process. build() moves it in once; until then the accessors
 * work on an empty, default-built Story.
 */
#include "story/model/all_novel.h"

namespace story {
namespace {

Story gStory;
bool gBuilt = false;

}  // namespace

bool AllNovel::build(Story story) {
    if (gBuilt) return false;
    gStory = std::move(story);
    gBuilt = true;
    return true;
}

bool AllNovel::isBuilt() {
    return gBuilt;
}

const std::u16string& AllNovel::line(int day, std::int32_t index) {
    return gStory.line(day, index);
}

const Story& AllNovel::story() {
    return gStory;
}

}  // namespace story

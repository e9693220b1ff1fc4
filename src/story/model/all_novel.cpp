#include "story/model/all_novel.h"

namespace story {
namespace {

// The references below are bound to these lists before main() and stay valid:
// the build assigns into the same objects.
Story gStory;
bool gBuilt = false;

}  // namespace

const std::vector<std::u16string>& AllNovel::Bun01 = gStory.days_[0];
const std::vector<std::u16string>& AllNovel::Bun02 = gStory.days_[1];
const std::vector<std::u16string>& AllNovel::Bun03 = gStory.days_[2];
const std::vector<std::u16string>& AllNovel::Bun04 = gStory.days_[3];

bool AllNovel::build(Story story) {
    if (gBuilt) return false;
    for (std::size_t d = 0; d < gStory.days_.size(); ++d)
        gStory.days_[d] = std::move(story.days_[d]);
    gStory.choices_ = std::move(story.choices_);
    gStory.branches_ = std::move(story.branches_);
    gStory.cues_ = std::move(story.cues_);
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

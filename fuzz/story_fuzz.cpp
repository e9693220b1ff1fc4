// Fuzzes the story loader, the checker and the route walker. The first byte
// of an input picks which of the committed data's files it replaces (with the
// four days: four scripts, the choice texts, four branch tables, four cue
// sheets, the page layout);
// the rest of the input is that file's content, and the others are the
// committed data. Whatever the content, loading must end in a story or in diagnostics,
// and the walk must end.

#include <cstddef>
#include <cstdint>
#include <string>

#include "story/checks/route_walker.h"
#include "story/checks/story_loader.h"

namespace {

story::SourceFile& fileFor(story::StorySources& sources, std::size_t which) {
    const std::size_t kDays = sources.scripts.size();
    if (which < kDays) return sources.scripts[which];
    if (which == kDays) return sources.choices;
    if (which < 2 * kDays + 1) return sources.tables[which - kDays - 1];
    if (which < 3 * kDays + 1) return sources.cues[which - 2 * kDays - 1];
    return sources.layout;
}

// Uses what a loaded story offers, as the screens will.
void readStory(const story::Story& s) {
    for (int day = 0; day <= s.dayCount() + 1; ++day) {
        const auto size = static_cast<std::int32_t>(s.day(day).size());
        for (std::int32_t i = -1; i <= size; ++i) {
            const std::u16string& line = s.line(day, i);
            const auto& b = s.branches();
            (void)b.markerOf(day, line);
            (void)b.answer2Target(day, line);
            (void)b.isRunEnd(day, i);
            (void)b.mergeTarget(day, i);
            (void)b.shownValue(day, i);
            (void)b.retryRewind(day, i);
            (void)s.choices().find(line);
            if (const story::CueSheet* c = s.cues(day)) {
                (void)c->background(i);
                (void)c->overlay(i);
                (void)c->sPicture(i);
                (void)c->kPicture(i);
                (void)c->fadeFlags(i);
                (void)c->blood(i);
                (void)c->soundEffect(i);
                (void)c->music(i);
            }
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const story::StorySources committed = story::readStorySources(LUMITERA_DATA_DIR);
    if (size == 0) return 0;

    story::StorySources sources = committed;
    const std::size_t fileCount = 3 * sources.scripts.size() + 2;
    story::SourceFile& target = fileFor(sources, data[0] % fileCount);
    target.bytes = std::string(reinterpret_cast<const char*>(data + 1), size - 1);
    target.error.clear();

    story::ParsedStory parsed;
    const story::Diagnostics faults = story::checkStory(sources, &parsed);
    if (faults.empty()) {
        const story::LoadResult result = story::loadStory(sources);
        if (!result.story || !result.diagnostics.empty()) __builtin_trap();
        readStory(*result.story);
    }

    // The routes command walks every day whose table reads, sound or not.
    for (std::size_t d = 0; d < parsed.scripts.size(); ++d) {
        if (!parsed.tables[d].table || !parsed.scriptRead[d]) continue;
        story::RouteWalker walker(parsed.scripts[d].lines, *parsed.tables[d].table);
        (void)walker.walkAll();
    }
    return 0;
}

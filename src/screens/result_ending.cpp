/*
 * Looks up the ending for the day and line the run stopped at and fills whichever of the three
 * objects the caller supplied. The same lookup decides the staff roll's button, the title with its
 * mark, and the fields returned for the trace. The count is read from the saved preferences, not
 * from the run's state.
 */
#include "screens/result_ending.h"

#include "engine/utf.h"
#include "story/state/reached_endings.h"
#include "story/model/all_novel.h"

namespace screens {
namespace {

constexpr std::u16string_view kNewMark = u"NEW ";

// A label the layout left out arrives as null and is passed over.
void setActive(engine::Label* label, bool on) {
    if (label) label->object().setActive(on);
}

}  // namespace

bool offersCredits(int day, std::int32_t line) {
    const story::StoryEnding* e = story::storyEndings().at(day, line);
    return e && e->clear && day == story::AllNovel::dayCount();
}

engine::TraceFields showEnding(engine::Engine& engine, const story::StoryState& state,
                               const EndingLine& line) {
    const int day = state.main.StoryInt;
    const std::int32_t at = state.main.I;
    const story::Endings& endings = story::storyEndings();
    const story::StoryEnding* e = endings.at(day, at);
    // Set before the early return, so the button is also switched off when the line ends no run.
    if (line.credits) line.credits->setActive(offersCredits(day, at));
    if (!e) {
        setActive(line.title, false);
        setActive(line.count, false);
        return nullptr;
    }
    // Recorded when the run-end page showed; first only for that page's run.
    const story::LastEnding& last = state.lastEnding;
    const bool first = last.First && last.Day == day && last.Line == at;
    const int reached = story::ReachedEndings(engine.prefs(), endings).count();
    if (line.title) {
        std::u16string text = first ? std::u16string(kNewMark) : std::u16string();
        // A clear's title stands bare; any other ending's is put in 「」 brackets, after the mark if
        // there is one.
        text += e->clear ? e->title : u"「" + e->title + u"」";
        line.title->setText(std::move(text));
        setActive(line.title, true);
    }
    if (line.count) {
        line.count->setText(u"エンディング " + engine::utf8ToUtf16Lossy(std::to_string(reached)) +
                            u" / " + engine::utf8ToUtf16Lossy(std::to_string(endings.total())));
        setActive(line.count, true);
    }
    return {{"day", day},
            {"title", engine::utf16ToUtf8(e->title)},
            {"first", first},
            {"reached", reached},
            {"total", endings.total()}};
}

}  // namespace screens

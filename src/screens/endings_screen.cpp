/*
 * Shows one day's endings through a window of layout rows and lets a reached bad end be replayed.
 * Choosing a day rebuilds rows_ and resets the window; scrolling by key or drag moves first_, and
 * fillRows then writes the rows again from there. Drawing and replaying both turn a row number
 * into an ending through first_, so the two must keep the same arithmetic. Tabs and replay buttons
 * are small components that pass their number on to the screen. What is unlocked or reached is
 * read from the saved preferences each time, not cached here.
 */
#include "screens/endings_screen.h"

#include <algorithm>
#include <cstdio>

#include "engine/image.h"
#include "engine/log.h"
#include "engine/utf.h"
#include "screens/comforts.h"
#include "story/model/all_novel.h"
#include "story/state/progress.h"
#include "story/state/reached_endings.h"

namespace screens {
namespace {

// The same text stands for any unreached ending, so it gives away neither the title nor its
// length.
constexpr std::u16string_view kSilhouette = u"？？？";
constexpr const char* kFirstScreen = "StartAdmob";

std::u16string number(int n) { return engine::utf8ToUtf16Lossy(std::to_string(n)); }

std::u16string dayName(int day) { return number(day) + u"日目"; }

// A part the layout lacks, or one without a label, is passed over, so layouts may leave parts out.
void setText(engine::Object* o, const std::u16string& text) {
    if (!o) return;
    if (auto* label = o->getComponentInChildren<engine::Label>()) label->setText(text);
}

void setActive(engine::Object* o, bool on) {
    if (o) o->setActive(on);
}

}  // namespace

void EndingsScreen::open(engine::Engine& engine, PlayState& state) {
    // Opening the collection from itself must not overwrite the name, or back would reload this
    // screen forever.
    if (engine.screenName() != "Endings") state.endingsOpenedFrom = engine.screenName();
    // Opened from the page's menu: the page comes back with the menu closed.
    if (Comforts* page = state.comforts.live()) page->closeMenu();
    engine.loadScreen("Endings");
}

void EndingsScreen::back(engine::Engine& engine, const PlayState& state) {
    const std::string& from = state.endingsOpenedFrom;
    engine.loadScreen(from.empty() ? kFirstScreen : from);
}

void EndingsScreen::bind(engine::Binder& b) {
    b.ref("DayTitle", DayTitle, true);
    b.ref("Tree", Tree);
    b.ref("Locked", Locked, true);
}

// Row 3 with "Title" gives "Row03Title"; with no part it gives the row itself. A null result for
// an absent row is what ends the count in start.
engine::Object* EndingsScreen::rowObject(int row, const char* part) const {
    char name[32];
    std::snprintf(name, sizeof name, "Row%02d%s", row, part);
    return engine().screenObject(name);
}

void EndingsScreen::awake() { engine().setReaderInput(this); }

void EndingsScreen::onDestroy() {
    // Another object may have taken the input by now; clearing it without the check would cut that
    // one off.
    if (engine().readerInput() == this) engine().setReaderInput(nullptr);
}

void EndingsScreen::start() {
    // Rows are counted up to the first gap in their numbers: with Row01, Row02 and Row04 the count
    // is 2.
    layoutRows_ = 0;
    while (rowObject(layoutRows_ + 1)) ++layoutRows_;
    // Only a positive distance replaces the default pitch, since drag divides by it.
    if (layoutRows_ >= 2)
        if (const float d = rowObject(2)->rect().y - rowObject(1)->rect().y; d > 0) rowPitch_ = d;
    traceEndings();
    const int unlocked = story::Progress(engine().prefs()).days();
    const int current = state_.story.main.StoryInt;
    // Opens on the day being played, or on day 1 if that day is outside the unlocked range.
    showDay(current >= 1 && current <= unlocked ? current : 1);
}

void EndingsScreen::showDay(int day) {
    const story::Endings& endings = story::storyEndings();
    const story::ReachedEndings reached(engine().prefs(), endings);
    const int unlocked = story::Progress(engine().prefs()).days();
    const bool locked = day > unlocked;

    rows_.clear();
    day_ = day;
    // The old position and any part-row of drag belong to the previous day's list, which may be
    // longer than this one.
    first_ = 0;
    dragRest_ = 0.0f;

    for (int d = 1; d <= endings.dayCount(); ++d) {
        char name[24];
        std::snprintf(name, sizeof name, "Tab%dMark", d);
        setActive(engine().screenObject(name), d == day);
        // A locked day's tab is dimmed.
        std::snprintf(name, sizeof name, "Tab%d", d);
        if (engine::Object* tab = engine().screenObject(name))
            if (auto* image = tab->getComponent<engine::Image>())
                image->setColor(d > unlocked ? engine::Color{0.45f, 0.45f, 0.5f, 0.6f}
                                             : engine::Color{});
    }
    const auto& list = endings.day(day);
    const auto got = reached.reachedOn(day);
    DayTitle->setText(locked ? dayName(day)
                             : dayName(day) + u"　" + number(static_cast<int>(got.size())) +
                                   u" / " + number(static_cast<int>(list.size())));
    Locked->setActive(locked);
    setActive(Tree.get(), !locked);

    // For a locked day rows_ stays empty, so fillRows switches off each row, scroll has nowhere to
    // go and replay refuses.
    if (!locked)
        for (const story::StoryEnding& e : list) rows_.push_back(&e);
    fillRows();
}

void EndingsScreen::fillRows() {
    const story::ReachedEndings reached(engine().prefs(), story::storyEndings());
    // The choices are numbered in the day's order, whichever row shows them.
    int choice = 0;
    // Counts the choices above the window, leaving out the day's clear: with three of them
    // scrolled past, the top row's choice is number 4.
    for (int k = 0; k < first_ && k < static_cast<int>(rows_.size()); ++k)
        if (!rows_[static_cast<std::size_t>(k)]->clear) ++choice;
    for (int row = 1; row <= layoutRows_; ++row) {
        // Not checked for null, because start counted only rows that exist.
        engine::Object* o = rowObject(row);
        const int k = first_ + row - 1;
        if (k >= static_cast<int>(rows_.size())) {
            o->setActive(false);
            continue;
        }
        const story::StoryEnding& e = *rows_[static_cast<std::size_t>(k)];
        const bool has = reached.reached(e);
        std::u16string question;
        if (e.clear) {
            question = dayName(day_) + u"の結末";
        } else {
            const story::ChoiceRow* c = story::AllNovel::choices().find(e.markerText);
            // The number advances even when the choice's text is not found, so later rows keep
            // their numbers.
            question = number(++choice) + u"　" + (c ? c->question : std::u16string());
        }
        setText(rowObject(row, "Question"), question);
        setText(rowObject(row, "Title"),
                u"└ " + (e.clear ? e.title : u"「" + e.title + u"」"));
        setText(rowObject(row, "Silhouette"), u"└ 「" + std::u16string(kSilhouette) + u"」");
        // The day's clear is marked in gold on the tree, whichever row shows it.
        if (auto* dot = o->getComponent<engine::Image>())
            dot->setColor(e.clear ? engine::Color{255 / 255.0f, 217 / 255.0f, 160 / 255.0f, 1}    // #ffd9a0
                                  : engine::Color{184 / 255.0f, 176 / 255.0f, 200 / 255.0f, 1});  // #b8b0c8
        o->setActive(true);
        // Both texts were written above; exactly one of the two is switched on. Replay also needs
        // a bad end, the same condition replay tests.
        setActive(rowObject(row, "Title"), has);
        setActive(rowObject(row, "Silhouette"), !has);
        setActive(rowObject(row, "Replay"), has && !e.clear);
    }
    // Rows below the last one shown: the screen says how to reach them.
    setActive(engine().screenObject("MoreRows"), first_ + layoutRows_ < static_cast<int>(rows_.size()));
}

bool EndingsScreen::scroll(int rows) {
    // The furthest start that still fills the rows: 11 endings on 8 rows give 3. A list that fits
    // gives 0 and cannot scroll.
    const int last = std::max(0, static_cast<int>(rows_.size()) - layoutRows_);
    const int to = std::clamp(first_ + rows, 0, last);
    if (to == first_) return false;
    first_ = to;
    fillRows();
    if (auto& trace = engine().trace(); trace.enabled()) {
        engine::TraceFields shown = engine::TraceFields::array();
        for (int row = 0; row < layoutRows_ && first_ + row < static_cast<int>(rows_.size()); ++row)
            shown.push_back(engine::utf16ToUtf8(rows_[static_cast<std::size_t>(first_ + row)]->title));
        trace.emit("endings-rows", {{"day", day_}, {"first", first_}, {"titles", shown}});
    }
    return true;
}

bool EndingsScreen::command(engine::ReaderCommand c) {
    switch (c) {
        // A page step is one row short of the window, so one ending stays in view as a guide: 8
        // rows move by 7. The minimum of 1 keeps a one-row layout moving.
        case engine::ReaderCommand::OlderLines: return scroll(-std::max(1, layoutRows_ - 1));
        case engine::ReaderCommand::NewerLines: return scroll(std::max(1, layoutRows_ - 1));
        case engine::ReaderCommand::LineUp: return scroll(-1);
        case engine::ReaderCommand::LineDown: return scroll(1);
        default: return false;
    }
}

bool EndingsScreen::drag(float, float, float dy) {
    // A row's height of drag moves the rows by one, the way the finger goes.
    dragRest_ += dy;
    // The cast drops the fraction toward zero in both directions. With a pitch of 150, drags of
    // 100 and then 80 add up to 180: one row, with 30 kept for the next call.
    const int rows = static_cast<int>(dragRest_ / rowPitch_);
    if (rows == 0) return false;
    dragRest_ -= static_cast<float>(rows) * rowPitch_;
    // The sign turns because a positive dy brings back earlier endings. At either end of the list
    // the whole rows are still used up, so turning round responds without first undoing them.
    return scroll(-rows);
}

void EndingsScreen::replay(int row) {
    // Row 1 with first_ at 4 is the ending at index 4, as in fillRows.
    const int k = first_ + row - 1;
    if (row < 1 || row > layoutRows_ || k >= static_cast<int>(rows_.size())) return;
    const story::StoryEnding& e = *rows_[static_cast<std::size_t>(k)];
    // The clear has no choice to go back to, and a negative marker is no line to start from.
    if (e.clear || e.marker < 0) return;
    if (!story::ReachedEndings(engine().prefs(), story::storyEndings()).reached(e)) return;
    story::Progress progress(engine().prefs());
    // The page builder takes its day from this saved value, so it must be changed before the
    // screens load; the line index alone would be looked up in the wrong day.
    if (progress.nowDays() != e.day) progress.setNowDays(e.day);  // saves
    state_.story.main.I = e.marker;
    engine().loadScreen(kFirstScreen);
}

// Reports each day of the story, locked ones included, whichever day is shown.
void EndingsScreen::traceEndings() {
    auto& trace = engine().trace();
    if (!trace.enabled()) return;
    const story::Endings& endings = story::storyEndings();
    const story::ReachedEndings reached(engine().prefs(), endings);
    const int unlocked = story::Progress(engine().prefs()).days();
    engine::TraceFields days = engine::TraceFields::array();
    for (int d = 1; d <= endings.dayCount(); ++d) {
        engine::TraceFields titles = engine::TraceFields::array();
        for (const story::StoryEnding* e : reached.reachedOn(d)) titles.push_back(engine::utf16ToUtf8(e->title));
        days.push_back({{"day", d},
                        {"reached", titles},
                        {"total", endings.day(d).size()},
                        {"locked", d > unlocked}});
    }
    trace.emit("endings", {{"days", days}});
}

void EndingsTab::bind(engine::Binder& b) {
    b.setting("day", day);
    b.ref("Screen", Screen, true);
}

void EndingsTab::onTap() {
    // A locked day's tab works too: showDay then puts up the notice instead of the rows.
    if (Screen) Screen->showDay(day);
}

void EndingReplay::bind(engine::Binder& b) {
    b.setting("row", row);
    b.ref("Screen", Screen, true);
}

void EndingReplay::onTap() {
    // The row is checked in replay, so a tap on a row without a replayable ending has no effect.
    if (Screen) Screen->replay(row);
}

}  // namespace screens

/*
 * Runs the reader's aids on one story page: skip, auto, the backlog, the settings and the hidden
 * text box. start() notes the layout's own sizes, files the page's line in the backlog and applies
 * the settings, panels and modes held in s_. After that update() counts time and turns pages for
 * skip and auto, and nextChange() tells the engine when update() next has work, so the two must
 * test the same conditions. Keys, drags and taps on a ComfortBTN end in the same open, close and
 * step methods. Those change s_ first and then the objects on the screen, so the next page can be
 * set up from s_ alone.
 */
#include "screens/comforts.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <string_view>
#include <utility>

#include "engine/binder.h"
#include "engine/engine.h"
#include "engine/line_break.h"
#include "engine/sound_player.h"
#include "engine/utf.h"
#include "screens/btn.h"
#include "screens/end_card.h"
#include "services/ad_mob.h"
#include "staging/sound.h"
#include "staging/text_fader.h"
#include "story/model/all_novel.h"
#include "story/model/story_shape.h"
#include "story/state/read_lines.h"

namespace screens {

namespace {

// Hidden parts of the page move this far below the canvas, out of sight and
// out of reach of taps, without being switched off (the reveal goes on).
constexpr float kHiddenOffset = 4000.0f;
// Rows the wheel and Page Up/Down move the backlog; the drag's row pitch.
constexpr int kWheelRows = 3;
constexpr float kRowPitch = 150.0f;
// Seconds into a page before the lines read are saved.
constexpr float kReadSaveDelay = 0.5f;
// A downward swipe this long on the text opens the backlog.
constexpr float kSwipeOpens = 120.0f;

// MenuButton is the exception among these: applyHidden() leaves it in place under a choice, so the
// menu can still be reached there.
constexpr std::array<const char*, 5> kHideable = {"TextBox", "qLabel", "EndCardPanel", "Usa", "MenuButton"};

// A null object is passed over, so callers can hand in the result of obj() unchecked.
void setActive(engine::Object* o, bool on) {
    if (o && o->activeSelf() != on) o->setActive(on);
}

}  // namespace

// The input object is part of the game's state and stays registered while pages come and go. With
// no live page it answers false, which reports the input as not taken.
bool ComfortsInput::command(engine::ReaderCommand c) { return live && live->command(c); }
bool ComfortsInput::drag(float x, float y, float dy) { return live && live->drag(x, y, dy); }

engine::Object* Comforts::obj(const char* name) const { return engine().screenObject(name); }

// ===========================================================================
// The page's life
// ===========================================================================

void Comforts::bind(engine::Binder& b) {
    b.setting("largeFontSize", largeFontSize);
    // Written as !(x > 0) so that a NaN is refused along with zero and negative sizes.
    if (b.reading() && !(largeFontSize > 0.0f)) b.error("largeFontSize", "must be a positive size");
    b.setting("backlogGap", backlogGap);
    b.setting("readablePoints", readablePoints);
    b.setting("readingFontSize", readingFontSize);
    b.setting("readingLineSpacing", readingLineSpacing);
    b.setting("readingBox", readingBox);
    b.setting("readingText", readingText);
    if (b.reading() && !(readingFontSize > 0.0f)) b.error("readingFontSize", "must be a positive size");
    if (b.reading() && !(readingLineSpacing > 0.0f)) b.error("readingLineSpacing", "must be a positive spacing");
}

void Comforts::awake() {
    s_.input.live = this;
    engine().setReaderInput(&s_.input);
    // Read from the prefs once; later pages use the copy in s_, which stepSetting() keeps up to
    // date and saves.
    if (!s_.settingsLoaded) {
        s_.settings = story::ReaderSettings::load(engine().prefs());
        s_.settingsLoaded = true;
    }
    // Before the page builder runs: its music cue tweens to this volume.
    state_.music.setMusicVolume(static_cast<float>(s_.settings.musicVolume) / 100.0f);
}

void Comforts::onDestroy() {
    // Cleared only while it still points here: if another page's awake() has already taken the
    // input over, that page must keep it.
    if (s_.input.live == this) s_.input.live = nullptr;
    // An ordinary page turn leaves the panels and modes as they are in s_, so an open backlog is
    // open again on the next page. The flag was noted in start(), so a later change of GameEndF
    // does not alter the outcome.
    if (!runEndPage_) return;
    // The run is over: the result screen follows, and the next page starts
    // with the page as it is, no panel open.
    closeMenu();
    closeBacklog();
    closeSettings();
    s_.hidden = false;
}

void Comforts::start() {
    if (engine::Object* q = obj("qLabel")) {
        reveal_ = q->getComponent<staging::TextFader>();
        label_ = q->getComponent<engine::Label>();
        if (label_) {
            // Noted before applySettings() changes the label: applyTextSize() goes back to these
            // values and to the two layout rects whenever the plain arrangement is wanted.
            baseFontSize_ = label_->fontSize();
            baseLineSpacing_ = label_->lineSpacing();
        }
        layoutText_ = q->rect();
    }
    if (engine::Object* box = obj("TextBox")) layoutBox_ = box->rect();
    {
        char last[32];
        std::snprintf(last, sizeof last, "BacklogRow%02d", kBacklogRows);
        // Measured here, before showBacklogRows() moves the rows; measured later it would give the
        // moved rows and not the layout's column. If either row is missing, the default column
        // stays.
        const engine::Object* a = obj("BacklogRow01");
        const engine::Object* z = obj(last);
        if (a && z) backlogColumn_ = {a->rect().x, a->rect().y, a->rect().w, z->rect().y + z->rect().h - a->rect().y};
    }
    runEndPage_ = state_.story.main.GameEndF;
    recordPage();
    applySettings();
    applyPanels();
    applyHidden();
    if (!s_.settingsTraced) {
        s_.settingsTraced = true;
        // At their defaults the app is as it is without settings: nothing to say.
        if (!s_.settings.isDefault()) traceSettings();
    }
}

void Comforts::recordPage() {
    const int day = state_.story.main.StoryInt;
    const std::int32_t line = state_.story.main.I;
    // A day without text gets neither a read mark nor a backlog entry, and lineWasRead_ stays
    // false, so skip treats the page as unread.
    if (!story::AllNovel::hasDay(day)) return;

    // The page after a choice tells which answer was taken.
    if (!s_.backlog.empty()) {
        BacklogEntry& last = s_.backlog.back();
        if (last.choice && last.answer.empty() && last.day == day) {
            if (line == last.line + 1)
                last.answer = last.answer1;
            else if (line == last.answer2Target)
                last.answer = last.answer2;
            // A filled-in answer adds a row to an entry already counted, so the limit has to be
            // checked again.
            trimBacklog();
        }
    }

    story::ReadLines read(engine().untracedPrefs());
    // Asked before markRead() below: the other way round the line would count as read at once, and
    // skip would run through unread pages.
    lineWasRead_ = read.isRead(day, line);
    // Saved a moment into a page (or when a skip stops), not in the frame
    // that turns it: a save syncs the disk, which may take milliseconds.
    if (read.markRead(day, line)) state_.story.pageMarks.unsaved = true;

    BacklogEntry e;
    e.day = day;
    e.line = line;
    // A choice page takes its texts from the choice table, found by the story line that marks the
    // choice. If the table has no such row, nothing is added to the backlog.
    if (state_.story.main.SentakuF) {
        const std::u16string& marker = story::AllNovel::line(day, line);
        const story::ChoiceRow* row = story::AllNovel::choices().find(marker);
        if (!row) return;
        e.choice = true;
        e.text = engine::utf16ToUtf8(row->question);
        e.answer1 = engine::utf16ToUtf8(row->answer1);
        e.answer2 = engine::utf16ToUtf8(row->answer2);
        // -1 stands for a branch without a jump target, so that recordPage() on the next page does
        // not match the second answer.
        e.answer2Target = story::AllNovel::branches().answer2Target(day, marker).value_or(-1);
    } else {
        if (!label_ || label_->text().empty()) return;
        const std::u16string card = EndCard::titleOn(day, line);
        // On an end card's page the backlog takes the card's own text in place of the label's.
        e.text = card.empty() ? label_->textUtf8() : EndCard::backlogText(card);
        // A page that repeats the line of the page before it (a run's end, a
        // page that moves on by itself) is not a line of its own.
        if (!s_.backlog.empty()) {
            const BacklogEntry& last = s_.backlog.back();
            // Both the text and the step of one line must match: the same words two lines further
            // on, or on another day, still get an entry.
            if (!last.choice && last.day == day && last.line + 1 == line && last.text == e.text) return;
        }
    }
    s_.backlog.push_back(std::move(e));
    trimBacklog();
    if (s_.backlogOpen) showBacklogRows();
}

void Comforts::trimBacklog() {
    std::size_t rows = 0;
    // Counts rows as backlogRows() makes them, an answered choice taking two. The two counts must
    // agree. At 201 rows with an answered choice in front, dropping that one entry leaves 199.
    for (const BacklogEntry& e : s_.backlog) rows += e.choice && !e.answer.empty() ? 2 : 1;
    while (rows > kBacklogSize && !s_.backlog.empty()) {
        const BacklogEntry& e = s_.backlog.front();
        rows -= e.choice && !e.answer.empty() ? 2 : 1;
        s_.backlog.pop_front();
    }
}

void Comforts::applySettings() {
    // A factor of 0 means no reveal, but a page with a choice keeps its reveal at its own
    // duration, since 0 is left out of the product as well. The duration is multiplied in place,
    // so this must run once a page; a second call would apply the factor twice.
    if (reveal_ && reveal_->enabled()) {
        const float f = s_.settings.letterTimeFactor();
        if (f == 0.0f && !state_.story.main.SentakuF)
            reveal_->setEnabled(false);  // the whole line at once
        else if (f != 1.0f && f != 0.0f)
            reveal_->CharFadeDuration *= f;
    }
    applyTextSize();
    // Each player's present volume is scaled, so at 50 a second pass over the same object would
    // leave a quarter. That is why objects the engine keeps are passed over, as is the music,
    // which has a volume setting of its own.
    if (s_.settings.effectsVolume != 100) {
        const float scale = static_cast<float>(s_.settings.effectsVolume) / 100.0f;
        engine().forEachObject([&](engine::Object& o) {
            if (engine().isKept(o) || o.name() == "BGM") return;
            if (auto* p = o.getComponent<engine::SoundPlayer>()) p->setVolume(p->volume() * scale);
        });
    }
}

void Comforts::applyPanels() {
    setActive(obj("Menu"), s_.menuOpen);
    setActive(obj("SkipShade"), s_.skipping);
    setActive(obj("AutoMark"), s_.autoOn);
    setActive(obj("Backlog"), s_.backlogOpen);
    // The rows of a newly loaded page hold the layout's text until they are filled from s_, so an
    // open panel needs its rows written as well as being switched on.
    if (s_.backlogOpen) showBacklogRows();
    setActive(obj("Settings"), s_.settingsOpen);
    if (s_.settingsOpen) showSettingsRows();
}

void Comforts::applyHidden() {
    // Under a choice's panel the text box (empty there) is not shown either.
    const engine::Object* panel = state_.story.main.SentakuF ? obj("Sentaku") : nullptr;
    // The flag alone is not enough: until the choice's panel is really shown, the text box stays
    // in place.
    const bool choiceUp = panel && panel->activeInHierarchy();
    for (const char* name : kHideable) {
        // Hiding by the reader takes the menu button away too; ShowBox is then switched on as the
        // way back.
        const bool away = s_.hidden || (choiceUp && std::string_view(name) != "MenuButton");
        if (engine::Object* o = obj(name)) o->setOffset({0.0f, away ? kHiddenOffset : 0.0f});
    }
    setActive(obj("ShowBox"), s_.hidden);
}

bool Comforts::ordinaryPage() const {
    // True for a page that waits for the reader to turn it: not the run's end, not a choice, and
    // not one that moves on by itself.
    return !state_.story.main.GameEndF && !state_.story.main.SentakuF && !state_.story.main.SceneNextF;
}

bool Comforts::interstitialUp() const { return state_.ads.ClearF; }

void Comforts::turnPage() {
    // A reveal still running is ended first, so the page is turned with its line complete. Without
    // a NextPage control the page stays.
    if (reveal_ && reveal_->enabled()) reveal_->setEnabled(false);
    engine::Object* np = obj("NextPage");
    if (BTN* b = np ? np->getComponent<BTN>() : nullptr) b->NextPage();
}

engine::ClockTime Comforts::nextChange() const {
    const engine::ClockTime now = engine().time();
    if (s_.skipping) return now;
    engine::ClockTime due = engine::kNoChange;
    // With 0.2 seconds gone on the page the save is due in 0.3; once past the delay the difference
    // is held at 0, which means now.
    if (state_.story.pageMarks.unsaved) due = now + std::max(0.0f, kReadSaveDelay - pageTime_);
    // The reveal has just stopped: the next update notes it.
    if (!revealDone_ && reveal_ && !reveal_->enabled()) return now;
    if (!s_.autoOn) return due;
    // update() switches auto off at a choice, and needs one more frame to do it.
    if (state_.story.main.SentakuF) return now;
    // Auto's pause is not running in these cases, so only the save can be due. The test must stay
    // the same as the one in update().
    if (!ordinaryPage() || !revealDone_ || panelUp() || interstitialUp()) return due;
    const std::int32_t letters = label_ ? static_cast<std::int32_t>(label_->text().size()) : 0;
    return std::min(due, now + std::max(0.0f, s_.settings.autoPause(letters) - autoWait_));
}

void Comforts::update() {
    // The front-end showed the canvas at another size (the phone turned).
    if (engine().viewScale() != viewScaleApplied_) applyTextSize();
    pageTime_ += engine().deltaTime();
    // While skipping, the save is held back until stopSkip(), so that a run of quickly turned
    // pages does not sync the disk for each.
    if (state_.story.pageMarks.unsaved && !s_.skipping && pageTime_ >= kReadSaveDelay) saveReadLines();
    bool revealEnded = false;
    if (!revealDone_ && reveal_ && !reveal_->enabled()) revealDone_ = revealEnded = true;

    // The run's end, a choice and an ad are tested before the read mark, so they stop skip even
    // when unread lines may be skipped. An open panel neither stops it nor lets it turn the page.
    if (s_.skipping) {
        if (state_.story.main.GameEndF)
            stopSkip("run-end");
        else if (state_.story.main.SentakuF)
            stopSkip("choice");
        else if (interstitialUp())
            stopSkip("ad");
        else if (state_.story.main.SceneNextF)
            return;  // the page moves on by itself, on its own timer
        else if (!lineWasRead_ && !s_.settings.skipUnread)
            stopSkip("unread");
        else if (!panelUp())
            turnPage();
        // Skip takes precedence over auto: while it runs, auto's wait does not advance.
        return;
    }

    if (!s_.autoOn) return;
    if (state_.story.main.SentakuF) {
        setAuto(false);  // auto never answers
        return;
    }
    if (!ordinaryPage() || !revealDone_ || panelUp() || interstitialUp()) return;
    // The frame in which the reveal ends adds nothing, since its time had passed before the pause
    // began.
    if (!revealEnded) autoWait_ += engine().deltaTime();
    const std::int32_t letters = label_ ? static_cast<std::int32_t>(label_->text().size()) : 0;
    if (autoWait_ >= s_.settings.autoPause(letters)) turnPage();
}

// ===========================================================================
// Modes
// ===========================================================================

void Comforts::startSkip() {
    if (s_.skipping) return;
    // The page is not tested here; the next update() stops the skip again if the page does not
    // allow it. Auto is left as it was and carries on when skip ends.
    s_.skipping = true;
    if (engine().trace().enabled()) engine().trace().emit("skip", {{"on", true}});
    setActive(obj("SkipShade"), true);
}

void Comforts::stopSkip(const char* reason) {
    if (!s_.skipping) return;
    // Both flags go together: after a skip has stopped at a choice, say, the later release of the
    // key finds skipHeld false and does nothing.
    s_.skipping = s_.skipHeld = false;
    if (engine().trace().enabled()) engine().trace().emit("skip", {{"on", false}, {"reason", reason}});
    setActive(obj("SkipShade"), false);
    saveReadLines();
}

void Comforts::saveUnsavedReadLines(PlayState& state, engine::ProgressStore& store) {
    story::PageMarks& marks = state.story.pageMarks;
    if (!marks.unsaved) return;
    // Static and given its store, so it can be called without a page's Comforts. Clearing the mark
    // makes a second call, or a later saveReadLines(), do nothing.
    marks.unsaved = false;
    store.save();
}

void Comforts::saveReadLines() {
    if (!state_.story.pageMarks.unsaved) return;
    state_.story.pageMarks.unsaved = false;
    // This must be the store recordPage() writes the read marks to.
    engine().untracedPrefs().save();
}

void Comforts::setAuto(bool on) {
    if (s_.autoOn == on) return;
    s_.autoOn = on;
    // Auto starts with a full pause, however long the line has already been up.
    autoWait_ = 0.0f;
    // A mark while it runs, as skip has.
    setActive(obj("AutoMark"), on);
    if (engine().trace().enabled()) engine().trace().emit("auto", {{"on", on}});
}

void Comforts::hideBox() {
    if (s_.hidden) return;
    s_.hidden = true;
    applyHidden();
}

void Comforts::showBox() {
    if (!s_.hidden) return;
    s_.hidden = false;
    applyHidden();
}

// ===========================================================================
// Panels
// ===========================================================================

void Comforts::openMenu() {
    if (s_.menuOpen) return;
    // The menu ends auto for good, whereas a backlog opened by a swipe or key only holds it up
    // through panelUp(), and the wait goes on when it is closed.
    setAuto(false);
    s_.menuOpen = true;
    setActive(obj("Menu"), true);
    if (engine().trace().enabled()) engine().trace().emit("menu", {{"open", true}});
}

void Comforts::closeMenu() {
    if (!s_.menuOpen) return;
    s_.menuOpen = false;
    setActive(obj("Menu"), false);
    if (engine().trace().enabled()) engine().trace().emit("menu", {{"open", false}});
}

std::vector<std::string> Comforts::backlogRows() const {
    std::vector<std::string> rows;
    for (const BacklogEntry& e : s_.backlog) {
        rows.push_back(e.text);
        if (e.choice && !e.answer.empty()) rows.push_back("→ " + e.answer);
    }
    return rows;
}

void Comforts::openBacklog() {
    if (s_.backlogOpen) return;
    // Closed first so that the two panels are not open together; with no menu open the call does
    // nothing and traces nothing.
    closeMenu();
    s_.backlogOpen = true;
    const auto rows = backlogRows();
    // Opens on the newest rows: 25 rows in 10 slots start at row 15, and 4 rows start at 0.
    s_.backlogTop = std::max(0, static_cast<int>(rows.size()) - kBacklogRows);
    // What was left over from an earlier drag must not count towards this one.
    s_.dragRest = 0.0f;
    setActive(obj("Backlog"), true);
    showBacklogRows();
    if (engine().trace().enabled()) engine().trace().emit("backlog", {{"open", true}, {"lines", rows}});
}

void Comforts::closeBacklog() {
    if (!s_.backlogOpen) return;
    s_.backlogOpen = false;
    setActive(obj("Backlog"), false);
    if (engine().trace().enabled()) engine().trace().emit("backlog", {{"open", false}});
}

void Comforts::scrollBacklog(int rows) {
    if (!s_.backlogOpen) return;
    const int count = static_cast<int>(backlogRows().size());
    const int maxTop = std::max(0, count - kBacklogRows);
    // Rows taller than the column leave the oldest of the window unshown:
    // the window may then go back above the first row (its slots empty)
    // until the oldest row is on the screen.
    const int minTop = backlogOldestShown_ ? std::min(s_.backlogTop, 0) : 1 - kBacklogRows;
    // With 25 rows the top may go up to 15. Until the oldest row has been shown it may go down to
    // -9, where row 0 sits in the last slot; once shown, the top goes no lower than it is now.
    s_.backlogTop = std::clamp(s_.backlogTop + rows, minTop, std::max(minTop, maxTop));
    showBacklogRows();
}

namespace {
// The lines a backlog row takes at `fontSize` in `width`: laid out as the
// page's labels are, every letter taken a full em wide (the Japanese letters
// are; Latin ones are narrower), so that a row is never given less height
// than it is drawn in.
int estimatedLines(std::string_view text, float width, float fontSize) {
    const std::u16string t = engine::utf8ToUtf16Lossy(text);
    const auto lines = engine::breakLines(t, width, [&](char16_t c) {
        return c >= 0xDC00 && c <= 0xDFFF ? 0.0f : fontSize;  // a surrogate pair is one letter
    });
    // Even text that breaks into no lines is given the height of one.
    return std::max<int>(1, static_cast<int>(lines.size()));
}
}  // namespace

void Comforts::showBacklogRows() {
    // The slots below hold views into these strings, so the vector must stay alive and unchanged
    // until the rows are placed.
    const auto rows = backlogRows();
    // The column the layout gives the rows: from the top of the first to the
    // bottom of the last. Each row shown takes the height of its lines, one
    // gap apart; when the window's rows do not all fit, the newest keep their
    // place at the bottom and the oldest of them wait for a scroll back.
    struct Slot {
        engine::Object* o;
        engine::Label* l;
        std::string_view text;
        float h;
        bool oldest;
    };
    std::vector<Slot> slots;
    float total = 0;
    for (int i = 0; i < kBacklogRows; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "BacklogRow%02d", i + 1);
        engine::Object* o = obj(name);
        auto* l = o ? o->getComponent<engine::Label>() : nullptr;
        if (!l) continue;
        // Below zero when the window has been scrolled above the first row; such a slot gets empty
        // text and no height.
        const int at = s_.backlogTop + i;
        const std::string_view text =
            at >= 0 && at < static_cast<int>(rows.size()) ? std::string_view(rows[static_cast<std::size_t>(at)])
                                                           : std::string_view();
        const float h = text.empty() ? 0.0f
                                     : static_cast<float>(estimatedLines(text, backlogColumn_.w, l->fontSize())) *
                                           l->fontSize() * l->lineSpacing();
        // The gap counts only between rows that have text: heights of 50 and 100 with a gap of 30
        // make 180.
        if (h > 0) total += (total > 0 ? backlogGap : 0.0f) + h;
        slots.push_back({o, l, text, h, at == 0});
    }
    const bool fits = total <= backlogColumn_.h;
    // An empty backlog counts as shown, which keeps scrollBacklog() from opening the space above
    // the first row.
    backlogOldestShown_ = rows.empty();
    // Rows that fit are laid from the column's top downwards; otherwise y starts at the bottom
    // edge and moves up.
    float y = fits ? backlogColumn_.y : backlogColumn_.y + backlogColumn_.h;
    const auto place = [&](Slot& s) {
        // Set for empty slots too, to clear what an earlier scroll position left there.
        s.l->setText(s.text);
        if (s.h <= 0) return;
        const engine::Rect r = s.o->rect();
        if (fits) {
            s.o->setRect({r.x, y, r.w, s.h});
            y += s.h + backlogGap;
            backlogOldestShown_ = backlogOldestShown_ || s.oldest;
        } else if (y - s.h >= backlogColumn_.y) {
            // In a column from 250 to 1740 with a gap of 30, four rows 400 high do not fit. From
            // the newest back they get tops of 1340, 910 and 480; the fourth would start at 50,
            // above the column, and is left out.
            y -= s.h;
            s.o->setRect({r.x, y, r.w, s.h});
            y -= backlogGap;
            backlogOldestShown_ = backlogOldestShown_ || s.oldest;
        } else {
            // One unit above the column's top, so the test above fails for each older row as well.
            // Otherwise a short older row could be shown where a taller, newer one was left out.
            y = backlogColumn_.y - 1;  // no room: this row and the older ones wait
            s.l->setText(std::string_view());
        }
    };
    if (fits)
        for (Slot& s : slots) place(s);
    else
        for (auto it = slots.rbegin(); it != slots.rend(); ++it) place(*it);
}

void Comforts::openSettings() {
    if (s_.settingsOpen) return;
    closeMenu();
    s_.settingsOpen = true;
    setActive(obj("Settings"), true);
    showSettingsRows();
}

void Comforts::closeSettings() {
    if (!s_.settingsOpen) return;
    s_.settingsOpen = false;
    setActive(obj("Settings"), false);
}

namespace {
std::string percent(std::int32_t v) { return std::to_string(v) + "%"; }
}  // namespace

void Comforts::showSettingsRows() {
    // Indexed directly by textSpeed, so the order must follow its values, from 0 for the whole
    // line at once to 3 for the slowest, and the value must lie in that range.
    static const char* const kSpeeds[] = {"瞬間", "速い", "普通", "遅い"};
    const story::ReaderSettings& s = s_.settings;
    char pause[32];
    // Kept in whole tenths: 25 is shown as 2.5.
    std::snprintf(pause, sizeof pause, "%d.%d 秒", s.autoPauseTenths / 10, s.autoPauseTenths % 10);
    const std::pair<const char*, std::string> rows[] = {
        {"SettingTextSpeed", std::string("文字の速さ　") + kSpeeds[s.textSpeed]},
        {"SettingAutoPause", std::string("オートの間　") + pause},
        {"SettingMusicVolume", "音楽の音量　" + percent(s.musicVolume)},
        {"SettingEffectsVolume", "効果音の音量　" + percent(s.effectsVolume)},
        {"SettingTextSize", std::string("文字の大きさ　") + (s.largeText ? "大きい" : "普通")},
        {"SettingSkipUnread", std::string("未読もスキップ　") + (s.skipUnread ? "する" : "しない")},
    };
    for (auto& [name, text] : rows) {
        engine::Object* o = obj(name);
        if (auto* l = o ? o->getComponent<engine::Label>() : nullptr) l->setText(std::string_view(text));
    }
}

void Comforts::stepSetting(const std::string& which, int step) {
    story::ReaderSettings& s = s_.settings;
    const story::ReaderSettings before = s;
    if (which == "TextSpeed")
        // ▶ goes the way it points: faster, towards the whole line at once.
        s.textSpeed = std::clamp(s.textSpeed - step, 0, 3);
    else if (which == "AutoPause")
        s.autoPauseTenths = std::clamp(s.autoPauseTenths + step, story::ReaderSettings::kAutoPauseMin,
                                       story::ReaderSettings::kAutoPauseMax);
    else if (which == "MusicVolume")
        s.musicVolume = std::clamp(s.musicVolume + 10 * step, 0, 100);
    else if (which == "EffectsVolume")
        s.effectsVolume = std::clamp(s.effectsVolume + 10 * step, 0, 100);
    else if (which == "TextSize")
        s.largeText = std::clamp(s.largeText + step, 0, 1);
    else if (which == "SkipUnread")
        s.skipUnread = std::clamp(s.skipUnread + step, 0, 1);
    // An unknown name, or a step against the end of a range such as volume 100 stepped up, changes
    // nothing and so is neither saved nor traced. Of the settings, music volume and text size act
    // at once below; text speed and effects volume take effect when the next page's start()
    // applies them.
    if (s == before) return;
    s.save(engine().prefs());
    traceSettings();
    showSettingsRows();

    if (s.musicVolume != before.musicVolume) {
        const float now = static_cast<float>(s.musicVolume) / 100.0f;
        const float was = static_cast<float>(before.musicVolume) / 100.0f;
        state_.music.setMusicVolume(now);
        // The playing music's volume already contains the old setting, so that is divided out and
        // the new one put in: 0.4 at 80% becomes 0.35 at 70%. From 0% there is nothing to divide
        // by, and the level comes from musicLevel().
        if (state_.music.Instance())
            if (auto* p = staging::Sound::findMusicPlayer(engine()))
                p->setVolume(was > 0.0f ? p->volume() / was * now : state_.music.musicLevel() * now);
    }
    if (s.largeText != before.largeText) applyTextSize();
}

void Comforts::applyTextSize() {
    if (!label_) return;
    const float chosen = s_.settings.largeText ? largeFontSize : baseFontSize_;
    const float scale = engine().viewScale();
    viewScaleApplied_ = scale;
    // At a scale of 0.21 a 46 line would be 9.66 points, under 14, so it grows to ceil(14 / 0.21)
    // = 67. At 0.18 it would need 78 and is held at 70. A scale of zero or less keeps the ordinary
    // arrangement.
    const bool reading = scale > 0.0f && chosen * scale < readablePoints;
    const float size =
        reading ? std::min(readingFontSize, std::max(chosen, std::ceil(readablePoints / scale))) : chosen;
    label_->setFontSize(size);
    label_->setLineSpacing(reading ? readingLineSpacing : baseLineSpacing_);
    // Both rects are written in either case, so turning the phone back restores the layout's own.
    if (engine::Object* q = obj("qLabel")) q->setRect(reading ? readingText : layoutText_);
    if (engine::Object* box = obj("TextBox")) box->setRect(reading ? readingBox : layoutBox_);
    label_->touch();  // laid out again at its new width
}

void Comforts::traceSettings() {
    if (!engine().trace().enabled()) return;
    const story::ReaderSettings& s = s_.settings;
    engine().trace().emit("settings",
                          {{"textSpeed", story::ReaderSettings::textSpeedName(s.textSpeed)},
                           {"autoPause", static_cast<float>(s.autoPauseTenths) / 10.0f},
                           {"musicVolume", s.musicVolume},
                           {"effectsVolume", s.effectsVolume},
                           {"textSize", s.largeText ? "large" : "normal"},
                           {"skipUnread", s.skipUnread != 0}});
}

// ===========================================================================
// Keys and gestures
// ===========================================================================

bool Comforts::command(engine::ReaderCommand c) {
    using C = engine::ReaderCommand;
    switch (c) {
        case C::Escape:
            // One press undoes one thing, in this order; with nothing to undo it opens the menu.
            if (s_.hidden) showBox();
            else if (s_.skipping) stopSkip("tap");
            else if (s_.settingsOpen) closeSettings();
            else if (s_.backlogOpen) closeBacklog();
            else if (s_.menuOpen) closeMenu();
            else openMenu();
            return true;
        case C::SkipHeld:
            if (panelUp()) return false;
            s_.skipHeld = true;
            startSkip();
            return true;
        case C::SkipReleased:
            // A skip started from the menu is not ended by a key release unless the key was also
            // held during it.
            if (!s_.skipHeld) return false;
            stopSkip("tap");
            return true;
        case C::ToggleAuto:
            if (panelUp()) return false;
            setAuto(!s_.autoOn);
            return true;
        case C::HideBox:
            if (panelUp()) return false;
            if (s_.hidden) showBox(); else hideBox();
            return true;
        case C::OlderLines:
            if (s_.backlogOpen) scrollBacklog(-kWheelRows);
            else if (!panelUp()) openBacklog();
            else return false;
            return true;
        case C::NewerLines: {
            if (!s_.backlogOpen) return false;
            // The same upper limit as in scrollBacklog(). With 10 rows or fewer it is 0, so from
            // the top row the first step down closes the backlog.
            const int maxTop = std::max(0, static_cast<int>(backlogRows().size()) - kBacklogRows);
            if (s_.backlogTop >= maxTop) closeBacklog();  // past its end
            else scrollBacklog(kWheelRows);
            return true;
        }
        case C::LineUp:
        case C::LineDown:
            if (!s_.backlogOpen) return false;
            scrollBacklog(c == C::LineUp ? -1 : 1);
            return true;
        case C::SwipeDown:
            if (panelUp()) return false;
            openBacklog();
            return true;
    }
    return false;
}

bool Comforts::drag(float x, float y, float dy) {
    if (s_.backlogOpen) {
        // Small moves add up: two drags of 100 give one row and leave 50 over. The cast rounds
        // towards zero, so both directions behave alike. A move too short for a row answers false
        // but is still counted.
        s_.dragRest += dy;
        const int rows = static_cast<int>(s_.dragRest / kRowPitch);
        s_.dragRest -= static_cast<float>(rows) * kRowPitch;
        if (rows) scrollBacklog(-rows);  // pulling the lines down shows older ones
        return rows != 0;
    }
    engine::Object* box = obj("TextBox");
    // With the backlog closed nothing is added up: a single call must bring the full distance, at
    // a point inside the text box.
    if (dy >= kSwipeOpens && !panelUp() && box && box->worldRect().contains(x, y)) {
        openBacklog();
        return true;
    }
    return false;
}

// ===========================================================================
// The controls
// ===========================================================================

namespace {

using Action = void (*)(Comforts&);

// The names a layout may use as a handler. Auto, Skip and Hide close the menu first, because an
// open panel would hold the first two up; the backlog and the settings do so themselves. Since
// openMenu() has switched auto off, Auto in the menu switches it on.
const std::pair<const char*, Action> kActions[] = {
    {"OpenMenu", [](Comforts& c) { c.openMenu(); }},
    {"CloseMenu", [](Comforts& c) { c.closeMenu(); }},
    {"Backlog", [](Comforts& c) { c.openBacklog(); }},
    {"Auto", [](Comforts& c) { c.closeMenu(); c.setAuto(!c.autoOn()); }},
    {"Skip", [](Comforts& c) { c.closeMenu(); c.startSkip(); }},
    {"Settings", [](Comforts& c) { c.openSettings(); }},
    {"Hide", [](Comforts& c) { c.closeMenu(); c.hideBox(); }},
    {"ShowBox", [](Comforts& c) { c.showBox(); }},
    {"StopSkip", [](Comforts& c) { c.stopSkip("tap"); }},
    {"CloseBacklog", [](Comforts& c) { c.closeBacklog(); }},
    {"CloseSettings", [](Comforts& c) { c.closeSettings(); }},
};

// These must match the names stepSetting() compares with; one it does not know would be accepted
// here and then do nothing.
const char* const kSteppers[] = {"TextSpeed", "AutoPause", "MusicVolume",
                                 "EffectsVolume", "TextSize", "SkipUnread"};

// "TextSpeedUp" -> ("TextSpeed", +1); an unknown name gives a step of 0.
std::pair<std::string, int> stepperOf(const std::string& handler) {
    for (const char* s : kSteppers) {
        const std::string base = s;
        if (handler == base + "Up") return {base, 1};
        if (handler == base + "Down") return {base, -1};
    }
    return {{}, 0};
}

}  // namespace

void ComfortBTN::bind(engine::Binder& b) {
    b.setting("handler", handler_);
    // The name is checked when the layout is read, so a misspelt control is reported there and not
    // first noticed as a tap without effect.
    if (!b.reading()) return;
    for (auto& [name, action] : kActions)
        if (handler_ == name) return;
    if (stepperOf(handler_).second != 0) return;
    b.error("handler", "no comfort control named \"" + handler_ + "\"");
}

void ComfortBTN::onTap() {
    // Looked up at each tap, because the button holds the game's state and not a page; with no
    // live page the tap does nothing.
    Comforts* c = comforts_.live();
    if (!c) return;
    for (auto& [name, action] : kActions)
        if (handler_ == name) return action(*c);
    auto [which, step] = stepperOf(handler_);
    if (step) c->stepSetting(which, step);
}

}  // namespace screens

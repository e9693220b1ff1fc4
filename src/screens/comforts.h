#pragma once
// Comforts: what a reader of the genre expects around the story, on the page
// screen: the menu, the backlog, skipping read lines, auto, the settings and
// hiding the text box. It never takes the story's place: a page is still
// built by the page builder and turned by the page-turn control's own
// handler, choices are only ever answered by the reader, and pages that move
// on by themselves keep their timers.
//
// The page screen is loaded anew for every page, so what must outlast a page
// (the modes, which panel is open, the backlog) is the game's
// (screens/comforts_state.h); start() puts it back on each new page, after
// the page builder has run.

#include <cstdint>
#include <string>
#include <vector>

#include "engine/component.h"
#include "engine/label.h"
#include "engine/object.h"
#include "engine/progress_store.h"
#include "engine/reader_input.h"
#include "screens/play_state.h"

namespace staging {
class TextFader;
}

namespace screens {

class Comforts : public engine::ComponentOf<Comforts> {
public:
    explicit Comforts(PlayState& state) : state_(state), s_(state.comforts) {}

    static constexpr std::size_t kBacklogSize = 200;  // rows, oldest dropped first
    static constexpr int kBacklogRows = 10;

    // The page line's size in the large text setting, from the layout; every
    // line of the story still fits the text box at it (a test lays them all
    // out with the real font).
    float largeFontSize = 56.0f;
    // The space between two rows of the backlog, each as tall as its lines.
    float backlogGap = 30.0f;
    // Where the front-end shows the canvas small (a phone turned sideways
    // shows the portrait canvas at 0.21 points a pixel), the page line grows
    // so as never to be drawn under `readablePoints`, up to `readingFontSize`,
    // at `readingLineSpacing`, in a taller text box: the text box at
    // `readingBox`, the line at `readingText`. Every line of the story fits
    // it at that size (the same test as for the large text).
    float readablePoints = 14.0f;
    float readingFontSize = 70.0f;
    float readingLineSpacing = 1.25f;
    engine::Rect readingBox{30, 1196, 1020, 508};
    engine::Rect readingText{60, 1222, 960, 460};

    void bind(engine::Binder& b) override;
    void awake() override;
    void start() override;
    void update() override;
    // Skip a page a frame; the read lines' save and auto's pause as timers.
    engine::ClockTime nextChange() const override;
    void onDestroy() override;

    // ---- what the menu's controls and the keys ask for ----
    void openMenu();
    void closeMenu();
    void openBacklog();
    void closeBacklog();
    void scrollBacklog(int rows);  // negative: back to older lines
    void openSettings();
    void closeSettings();
    void startSkip();
    void stopSkip(const char* reason);
    void setAuto(bool on);
    void hideBox();
    void showBox();
    // A settings control: "TextSpeed", "AutoPause", ... stepped by +1 or -1.
    void stepSetting(const std::string& which, int step);

    bool command(engine::ReaderCommand c);
    bool drag(float x, float y, float dy);

    // Saves the lines marked read (and the place kept) and not yet saved, at
    // once: the page is hidden or closed, and a page turned within the save's
    // delay keeps its mark.
    static void saveUnsavedReadLines(PlayState& state, engine::ProgressStore& store);

    bool autoOn() const { return s_.autoOn; }
    // The backlog as its rows show it, oldest first.
    std::vector<std::string> backlogRows() const;

private:
    engine::Object* obj(const char* name) const;
    void recordPage();
    void trimBacklog();
    void applySettings();
    // The page line's size, spacing and box: the setting's size, or the
    // reading arrangement where the canvas is shown too small for it.
    void applyTextSize();
    void applyPanels();
    void applyHidden();
    void showBacklogRows();
    void showSettingsRows();
    void turnPage();
    bool ordinaryPage() const;
    bool interstitialUp() const;
    bool panelUp() const { return s_.menuOpen || s_.backlogOpen || s_.settingsOpen; }
    void traceSettings();
    void saveReadLines();

    staging::TextFader* reveal_ = nullptr;
    engine::Label* label_ = nullptr;
    bool lineWasRead_ = false;
    bool revealDone_ = false;
    float autoWait_ = 0.0f;
    float baseFontSize_ = 46.0f;
    float baseLineSpacing_ = 1.4f;
    engine::Rect layoutBox_, layoutText_;
    engine::Rect backlogColumn_{80, 250, 920, 1490};
    bool backlogOldestShown_ = true;  // the backlog's first row is on the screen
    float viewScaleApplied_ = -1.0f;
    float pageTime_ = 0.0f;
    bool runEndPage_ = false;

    PlayState& state_;
    ComfortsState& s_;  // the game's: what outlasts the page
};

// A control of the comforts' panels: the layout names what it does
// ("handler": "OpenMenu"); a tap runs it on the page's Comforts.
class ComfortBTN : public engine::ComponentOf<ComfortBTN> {
public:
    explicit ComfortBTN(const ComfortsState& comforts) : comforts_(comforts) {}
    void bind(engine::Binder& b) override;
    void onTap() override;
    const std::string& handler() const { return handler_; }

private:
    std::string handler_;
    const ComfortsState& comforts_;
};

}  // namespace screens

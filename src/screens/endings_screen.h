#pragma once
// EndingsScreen: controller of the screen "Endings", the reader's collection
// of endings. One day at a time (a tab per day): the day's choices in story
// order as a tree, each with the bad end its wrong answer leads to (its title
// once reached, a silhouette until then) and the day's clear at the end. A
// day not yet unlocked shows as locked. A reached bad end can be played again
// from its choice, the way the result screen's retry goes: the line index set
// to the marker line, then the ad set-up screen. "戻る" goes back to the
// screen the collection was opened from.
//
// The layout holds the rows: objects "Row01", "Row02", ... each with the
// children "RowNNQuestion", "RowNNTitle", "RowNNSilhouette" and "RowNNReplay"
// (an EndingReplay button), and per day a tab "TabN" (an EndingsTab button)
// with its mark "TabNMark" (one object in the layout, repeated per day). A day with more endings than the layout has rows
// shows as many as fit; the wheel, Page Up/Down, the arrow keys and a drag
// scroll the rest through them.

#include <string>
#include <vector>

#include "engine/binder.h"
#include "engine/component.h"
#include "engine/engine.h"
#include "engine/label.h"
#include "engine/reader_input.h"
#include "screens/play_state.h"
#include "story/model/endings.h"

namespace screens {

class EndingsScreen : public engine::ComponentOf<EndingsScreen>, public engine::ReaderInput {
public:
    engine::ComponentRef<engine::Label> DayTitle;  // "1日目　3 / 11"
    engine::ObjectRef Tree;                        // the rows' trunk
    engine::ObjectRef Locked;                      // the locked day's notice

    explicit EndingsScreen(PlayState& state) : state_(state) {}

    // The collection opens over the screen shown now, which `back` goes back
    // to (the game's endingsOpenedFrom).
    static void open(engine::Engine& engine, PlayState& state);
    static void back(engine::Engine& engine, const PlayState& state);

    void bind(engine::Binder& b) override;
    void awake() override;
    void start() override;
    void onDestroy() override;

    void showDay(int day);
    // Moves the shown endings by `rows` (later ones for a positive count),
    // as far as there are; returns whether they moved.
    bool scroll(int rows);
    bool command(engine::ReaderCommand c) override;
    bool drag(float x, float y, float dy) override;
    // Plays the bad end of row `row` (from 1) of the shown day again from its
    // choice; a row that is no reached bad end does nothing.
    void replay(int row);


private:
    engine::Object* rowObject(int row, const char* part = "") const;
    void traceEndings();
    void fillRows();

    // The shown day's endings, the first of them on the first row, and how
    // many rows the layout has.
    PlayState& state_;
    std::vector<const story::StoryEnding*> rows_;
    int day_ = 1;
    int first_ = 0;
    int layoutRows_ = 0;
    float rowPitch_ = 150.0f;  // from Row01 to Row02 in the layout
    float dragRest_ = 0.0f;
};

// A tab of the endings screen: shows its day.
class EndingsTab : public engine::ComponentOf<EndingsTab> {
public:
    std::int32_t day = 1;
    engine::ComponentRef<EndingsScreen> Screen;

    void bind(engine::Binder& b) override;
    void onTap() override;
};

// A row's replay button.
class EndingReplay : public engine::ComponentOf<EndingReplay> {
public:
    std::int32_t row = 1;
    engine::ComponentRef<EndingsScreen> Screen;

    void bind(engine::Binder& b) override;
    void onTap() override;
};

}  // namespace screens

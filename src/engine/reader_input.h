#pragma once
// The reader's input beyond taps: keys and gestures that a front-end turns
// into these commands (Escape, a held Ctrl, the wheel, a swipe ...). The game
// sets the receiver on the engine; taps still go through Engine::tap and its
// hit test.

namespace engine {

enum class ReaderCommand {
    Escape,        // opens or closes the menu, closes the topmost panel
    SkipHeld,      // skip while held ...
    SkipReleased,  // ... until let go
    ToggleAuto,
    HideBox,       // hide the text box to see the picture
    OlderLines,    // wheel up, Page Up: opens the backlog or scrolls it back
    NewerLines,    // wheel down, Page Down: scrolls on; past the end closes it
    LineUp,        // arrow keys inside the backlog
    LineDown,
    SwipeDown,     // a downward swipe on the text: opens the backlog
};

class ReaderInput {
public:
    virtual ~ReaderInput() = default;
    // Whether the command did something here.
    virtual bool command(ReaderCommand c) = 0;
    // A vertical drag of `dy` canvas pixels (down is positive) that began at
    // canvas point (x, y); true when something scrolled.
    virtual bool drag(float x, float y, float dy) = 0;
};

}  // namespace engine

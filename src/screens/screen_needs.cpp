#include "screens/screen_needs.h"

#include <cmath>
#include <functional>
#include <string>

#include "engine/button.h"
#include "screens/btn.h"
#include "screens/comforts.h"
#include "screens/credits_roll.h"
#include "screens/endings_screen.h"
#include "screens/main.h"
#include "screens/result.h"
#include "services/ad_mob.h"

namespace screens {
namespace {

using H = BTN::Handler;

// A control: a tappable object whose component runs one handler.
struct Control {
    std::string name;  // the handler, as the layout names it
    std::function<bool(const engine::Object&)> runs;
    const char* forWhat;
};

Control button(H handler, const char* forWhat) {
    return {BTN::handlerName(handler),
            [handler](const engine::Object& o) {
                const BTN* b = o.getComponent<BTN>();
                return b && b->handler() == handler;
            },
            forWhat};
}

Control dayButton(int day, const char* forWhat) {
    return {"Day" + std::to_string(day),
            [day](const engine::Object& o) {
                const BTN* b = o.getComponent<BTN>();
                return b && b->handler() == H::Day && b->day() == day;
            },
            forWhat};
}

Control comfort(const char* handler, const char* forWhat) {
    return {handler,
            [name = std::string(handler)](const engine::Object& o) {
                const ComfortBTN* b = o.getComponent<ComfortBTN>();
                return b && b->handler() == name;
            },
            forWhat};
}

struct Controller {
    const char* type;  // the component's name in layouts
    std::function<bool(const engine::Object&)> on;
    const char* does;
};

template <typename T>
Controller controller(const char* type, const char* does) {
    return {type, [](const engine::Object& o) { return o.getComponent<T>() != nullptr; }, does};
}

struct ScreenNeeds {
    const char* screen;
    Controller controller;
    std::vector<Control> controls;
};

// The one table of them. Each control is the only way on or away that the
// reader has on a phone (a keyboard has Escape besides).
const std::vector<ScreenNeeds>& needs() {
    static const std::vector<ScreenNeeds> table = {
        {"StartAdmob", controller<services::AdMob>("AdMob", "it sets up the ads and goes on to the story"),
         {}},
        {"Main",
         controller<Main>("Main", "it builds the page"),
         {button(H::NextPage, "turning the page"),
          button(H::Sentaku1, "the first answer of a choice"),
          button(H::Sentaku2, "the second answer of a choice"),
          // The menu, the backlog and a hidden box also close by a tap
          // anywhere on them; the settings panel takes every tap but its own.
          comfort("CloseSettings", "closing the settings")}},
        {"Result", controller<Result>("Result", "it shows the result and the days"),
         {dayButton(1, "starting day 1 again, always offered")}},
        {"Error", {nullptr, {}, nullptr}, {button(H::Back, "the way back from the error screen")}},
        {"Endings", controller<EndingsScreen>("EndingsScreen", "it shows the endings reached"),
         {button(H::EndingsBack, "the way back from the endings")}},
        {"Credits", controller<CreditsRoll>("CreditsRoll", "it runs the staff roll"),
         {button(H::CreditsClose, "closing the staff roll")}},
    };
    return table;
}

// Switched on in the layout, with every ancestor.
bool onInLayout(const engine::Object& o) {
    for (const engine::Object* p = &o; p; p = p->parent())
        if (!p->activeSelf()) return false;
    return true;
}

bool tappable(const engine::Object& o) {
    if (o.tapTarget()) return true;
    const engine::Button* b = o.getComponent<engine::Button>();
    return b && b->enabled();
}

// The least side of a control a reader taps, in canvas pixels: 48 points (a
// thumb's width) where a phone 411 points wide shows the 1080-pixel canvas.
constexpr float kThumbSide = 127.0f;

}  // namespace

std::vector<std::string> screenNeedFaults(const engine::LayoutLibrary& library,
                                          const std::filesystem::path& dir) {
    std::vector<std::string> faults;
    for (const ScreenNeeds& need : needs()) {
        const engine::Layout* layout = library.find(need.screen);
        if (!layout) continue;
        const std::string file = (dir / (std::string(need.screen) + ".json")).string();
        if (need.controller.type) {
            bool found = false;
            for (const engine::Object* o : layout->objects())
                found = found || (need.controller.on(*o) && onInLayout(*o));
            if (!found)
                faults.push_back(file + ": no object switched on carries the " + need.controller.type +
                                 " component that runs the screen \"" + need.screen + "\" (" +
                                 need.controller.does + "); without it the screen does nothing");
        }
        for (const engine::Object* o : layout->objects()) {
            const engine::Button* b = o->getComponent<engine::Button>();
            if (!b || !b->enabled()) continue;
            const engine::Rect& r = o->rect();
            if (r.w >= kThumbSide && r.h >= kThumbSide) continue;
            faults.push_back(file + ": the control \"" + o->name() + "\" is " + std::to_string(std::lround(r.w)) +
                             "x" + std::to_string(std::lround(r.h)) + " canvas pixels; a control the reader taps " +
                             "needs 127x127 or more (48 points, a thumb's width, on a phone 411 points wide)");
        }
        for (const Control& c : need.controls) {
            bool found = false;
            for (const engine::Object* o : layout->objects()) found = found || (c.runs(*o) && tappable(*o));
            if (!found)
                faults.push_back(file + ": no tappable object runs the handler \"" + c.name + "\" (" +
                                 c.forWhat + "); without it the reader is stuck on \"" + need.screen +
                                 "\"");
        }
    }
    return faults;
}

}  // namespace screens

/*
 * Compares the layouts with the story they are to show and returns one message per mismatch. A
 * first pass over every screen looks for buttons and tabs of days beyond the story; the next two
 * look the other way, for days that lack a button on "Result" or a tab on "Endings". The rows of
 * "Endings" are then checked for their parts. The day count taken at the top drives all of these,
 * and a missing layout skips its own checks.
 */
#include "screens/story_screens_check.h"

#include <algorithm>
#include <cstdio>

#include "screens/btn.h"
#include "screens/endings_screen.h"
#include "story/model/endings.h"

namespace screens {
namespace {

// Pads the number to two digits: row 3 with "Title" gives "Row03Title".
std::string rowName(int row, const char* part = "") {
    char name[32];
    std::snprintf(name, sizeof name, "Row%02d%s", row, part);
    return name;
}

// Null when the layout has no object of that name; findObject signals that with a negative index.
// The count it fills in is not used here.
const engine::Object* objectNamed(const engine::Layout& layout, const std::string& name) {
    int count = 0;
    const int at = layout.findObject(name, count);
    return at < 0 ? nullptr : layout.prototype(at);
}

}  // namespace

std::vector<std::string> storyScreenFaults(const engine::LayoutLibrary& layouts,
                                           const std::filesystem::path& dir,
                                           const story::Story& story) {
    std::vector<std::string> faults;
    const int days = story.dayCount();
    const std::string has = days == 1 ? "day 1 only" : "days 1 to " + std::to_string(days);

    // No button or tab anywhere for a day the story does not have.
    for (const std::string& screen : layouts.screens()) {
        const engine::Layout* layout = layouts.find(screen);
        const std::string file = (dir / (screen + ".json")).string();
        for (const engine::Object* o : layout->objects()) {
            for (const auto& c : o->components()) {
                int day = 0;
                const char* what = "";
                if (auto* b = dynamic_cast<const BTN*>(c.get()); b && b->handler() == BTN::Handler::Day) {
                    day = b->day();
                    what = "a day button";
                } else if (auto* t = dynamic_cast<const EndingsTab*>(c.get())) {
                    day = t->day;
                    what = "an endings tab";
                }
                // day is still 0 for a component that is neither a day button nor a tab, so those
                // pass. In a story of 3 days, a button of day 4 is reported.
                if (day != 0 && (day < 1 || day > days))
                    faults.push_back(file + ": \"" + o->name() + "\" is " + what + " of day " +
                                     std::to_string(day) + ", but the story has " + has);
            }
        }
    }

    if (const engine::Layout* result = layouts.find("Result")) {
        const std::string file = (dir / "Result.json").string();
        // Starts at 2 because the result screen looks up only the later days' buttons by name.
        for (int d = 2; d <= days; ++d) {
            const std::string name = "Day" + std::to_string(d);
            const engine::Object* o = objectNamed(*result, name);
            const BTN* b = o ? o->getComponent<BTN>() : nullptr;
            // The right name is not enough: the object must also carry a BTN that starts this same
            // day, or a button named "Day3" could open another day.
            if (!b || b->handler() != BTN::Handler::Day || b->day() != d)
                faults.push_back(file + ": the story has " + has + ", but there is no button \"" +
                                 name + "\" (a BTN with the handler \"" + name + "\") for day " +
                                 std::to_string(d));
        }
    }

    if (const engine::Layout* endingsLayout = layouts.find("Endings")) {
        const std::string file = (dir / "Endings.json").string();
        // Built from the story passed in, so the check follows that story's own endings.
        const story::Endings endings(story);
        std::size_t most = 0;
        int mostDay = 1;
        for (int d = 1; d <= days; ++d) {
            const std::string name = "Tab" + std::to_string(d);
            const engine::Object* o = objectNamed(*endingsLayout, name);
            const EndingsTab* t = o ? o->getComponent<EndingsTab>() : nullptr;
            if (!t || t->day != d)
                faults.push_back(file + ": the story has " + has + ", but there is no tab \"" + name +
                                 "\" (an EndingsTab of day " + std::to_string(d) + ")");
            // Strictly greater, so on a tie the earliest day is named: with 12, 15 and 15 endings,
            // mostDay is 2.
            if (endings.day(d).size() > most) {
                most = endings.day(d).size();
                mostDay = d;
            }
        }
        // The rows the layout has (Row01, Row02, ... without a gap) show a
        // day's endings, scrolling when there are more; each needs its parts.
        int rows = 0;
        while (objectNamed(*endingsLayout, rowName(rows + 1))) ++rows;
        // One row is enough however many endings a day has, since the list scrolls; having none is
        // a fault only if some day has endings.
        if (most > 0 && rows == 0)
            faults.push_back(file + ": day " + std::to_string(mostDay) + " has " +
                             std::to_string(most) + " endings, but there is no row \"Row01\" to show them");
        // Only the unbroken run of rows is examined: with Row01, Row02 and Row04, rows is 2 and
        // Row04 is not looked at.
        for (int row = 1; row <= rows; ++row) {
            std::vector<std::string> missing;
            for (const char* part : {"", "Question", "Title", "Silhouette", "Replay"})
                if (!objectNamed(*endingsLayout, rowName(row, part)))
                    missing.push_back("\"" + rowName(row, part) + "\"");
            const engine::Object* replay = objectNamed(*endingsLayout, rowName(row, "Replay"));
            const EndingReplay* r = replay ? replay->getComponent<EndingReplay>() : nullptr;
            // An absent Replay object was already listed by the loop above, so this adds only one
            // whose EndingReplay is missing or belongs to another row.
            if (replay && (!r || r->row != row))
                missing.push_back("\"" + rowName(row, "Replay") + "\"'s EndingReplay of row " +
                                  std::to_string(row));
            if (missing.empty()) continue;
            std::string list;
            for (const auto& m : missing) list += (list.empty() ? "" : ", ") + m;
            // All that a row lacks goes into one message, such as: row 2 lacks "Row02Title",
            // "Row02Replay".
            faults.push_back(file + ": row " + std::to_string(row) + " lacks " + list);
        }
    }
    return faults;
}

}  // namespace screens

// Every object of every screen layout deleted, renamed and duplicated, one at
// a time, in a copy of the committed data. Each such layout is either refused
// by `lumitera check` and by the start alike (exit 2, the same lines, the
// file and the object named), or it plays: the app started on it as a user
// starts it goes on and gets away along the screen's road (the page turns,
// a choice is answered, the menu and its panels open and close, the error
// screen, the endings and the staff roll are left). A layout that passes the
// check and then leaves the reader stuck fails here.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <mutex>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "support/app_run.h"

namespace {

namespace fs = std::filesystem;
using Json = nlohmann::json;

Json readJson(const fs::path& p) {
    std::ifstream in(p);
    return Json::parse(in);
}

// The centre of each object's rectangle in a layout, as the reader sees it
// on the canvas (the first object of a name).
std::map<std::string, std::pair<double, double>> centres(const Json& layout) {
    std::map<std::string, std::pair<double, double>> out;
    std::function<void(const Json&)> walk = [&](const Json& objects) {
        for (const Json& o : objects) {
            if (o.contains("rect") && !out.count(o["name"])) {
                const Json& r = o["rect"];
                out[o["name"]] = {r[0].get<double>() + r[2].get<double>() / 2,
                                  r[1].get<double>() + r[3].get<double>() / 2};
            }
            if (o.contains("children")) walk(o["children"]);
        }
    };
    walk(layout["objects"]);
    return out;
}

// The road of each screen: where the app starts and the script a reader's
// taps make, "@Name" standing for the point where the unchanged layout shows
// that object (a tap by point, so that a renamed control still works).
struct Road {
    const char* screen;
    const char* start;  // --screen, or empty for the app's own start
    std::string script;
};

std::vector<Road> roads() {
    std::string turn = "wait 0.3\ntap @NextPage\ntap @NextPage\n";
    std::string toTheChoice;
    for (int i = 0; i < 7; ++i) toTheChoice += turn;
    const std::string main =
        "frames 2\n" + toTheChoice +
        "wait 0.8\ntap @Sentaku1\nuntil page line=8 max 1\n"
        "wait 0.3\ntap @MenuButton\nframes 2\ntap @MenuClose\nframes 2\n"
        "tap @MenuButton\nframes 2\ntap @SettingsButton\nframes 2\ntap @SettingsClose\nframes 2\n"
        // The backlog closes by a tap beside its panel.
        "tap @MenuButton\nframes 2\ntap @BacklogButton\nframes 2\ntap 1060 20\nframes 2\n"
        "tap @MenuButton\nframes 2\ntap @HideButton\nframes 2\ntap @ShowBox\nframes 2\n" +
        // Whatever the taps above reached, the page still turns.
        turn + "until page max 1\n";
    return {
        // The set-up goes on to the page, which turns.
        {"StartAdmob", "StartAdmob", "frames 2\nwait 0.3\ntap 540 960\ntap 540 960\nuntil page max 1\n"},
        {"Main", "", main},
        {"Result", "Result", "frames 2\nwait 1.5\ntap @Day1\nuntil page max 3\n"},
        {"Error", "Error", "frames 2\ntap @Back\nuntil screen name=StartAdmob max 1\n"},
        {"Endings", "Endings", "frames 2\ntap @EndingsBack\nuntil screen max 1\n"},
        {"Credits", "Credits", "frames 2\ntap @CreditsClose\nuntil screen max 1\n"},
    };
}

std::string placed(std::string script, const std::map<std::string, std::pair<double, double>>& at) {
    std::string out;
    std::istringstream in(script);
    for (std::string line; std::getline(in, line);) {
        const auto mark = line.find('@');
        if (mark != std::string::npos) {
            const auto& [x, y] = at.at(line.substr(mark + 1));
            std::ostringstream point;
            point << x << ' ' << y;
            line = line.substr(0, mark) + point.str();
        }
        out += line + "\n";
    }
    return out + "echo road done\nquit\n";
}

// One change to one object: its path of indices into objects/children.
struct Case {
    std::string file;  // e.g. "Error.json"
    std::vector<std::size_t> path;
    std::string object;
    std::string change;  // delete, rename, duplicate; or empty: every object deleted
    std::vector<std::string> names;  // its name, the names under it, their components and handlers
};

Json& objectAt(Json& layout, const std::vector<std::size_t>& path, Json** list, std::size_t* index) {
    Json* objects = &layout["objects"];
    Json* o = nullptr;
    for (std::size_t depth = 0; depth < path.size(); ++depth) {
        *list = objects;
        *index = path[depth];
        o = &(*objects)[path[depth]];
        if (depth + 1 < path.size()) objects = &(*o)["children"];
    }
    return *o;
}

std::vector<Case> casesOf(const std::string& file, const Json& layout) {
    std::vector<Case> out;
    std::function<void(const Json&, std::vector<std::size_t>)> walk = [&](const Json& objects,
                                                                          std::vector<std::size_t> at) {
        for (std::size_t i = 0; i < objects.size(); ++i) {
            std::vector<std::size_t> path = at;
            path.push_back(i);
            std::vector<std::string> names;
            // What the refusal may name of it: its name, the names under it,
            // and the components and handlers it carried.
            std::function<void(const Json&)> collect = [&](const Json& o) {
                names.push_back(o["name"]);
                if (o.contains("components"))
                    for (const Json& component : o["components"]) {
                        names.push_back(component["type"]);
                        if (component.contains("handler")) names.push_back(component["handler"]);
                    }
                if (o.contains("children"))
                    for (const Json& c : o["children"]) collect(c);
            };
            collect(objects[i]);
            for (const char* change : {"delete", "rename", "duplicate"})
                out.push_back({file, path, objects[i]["name"], change, names});
            if (objects[i].contains("children")) walk(objects[i]["children"], path);
        }
    };
    walk(layout["objects"], {});
    // And every object at once: a layout with no objects at all.
    Case empty{file, {}, "every object", "empty", {}};
    for (const Case& c : out)
        if (c.path.size() == 1 && c.change == "delete") empty.names.insert(empty.names.end(), c.names.begin(), c.names.end());
    out.push_back(empty);
    return out;
}

Json changed(Json layout, const Case& c) {
    if (c.change == "empty") {
        layout["objects"] = Json::array();
        return layout;
    }
    Json* list = nullptr;
    std::size_t index = 0;
    Json& o = objectAt(layout, c.path, &list, &index);
    if (c.change == "delete") {
        list->erase(index);
    } else if (c.change == "rename") {
        o["name"] = c.object + "Renamed";
    } else {
        const Json copy = o;
        list->insert(list->begin() + static_cast<std::ptrdiff_t>(index) + 1, copy);
    }
    return layout;
}

std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string l; std::getline(in, l);) out.push_back(l);
    return out;
}

TEST(LayoutSoftLock, EveryChangedObjectIsRefusedByCheckAndStartOrThePlayGoesOn) {
    const fs::path committed = fs::path(LUMITERA_DATA_DIR) / "layouts";
    std::map<std::string, Json> layouts;
    std::map<std::string, Road> roadOf;
    for (const Road& r : roads()) {
        layouts[std::string(r.screen) + ".json"] = readJson(committed / (std::string(r.screen) + ".json"));
        roadOf.emplace(std::string(r.screen) + ".json", r);
    }
    std::vector<Case> cases;
    for (const auto& [file, layout] : layouts) {
        const auto more = casesOf(file, layout);
        cases.insert(cases.end(), more.begin(), more.end());
    }
    const std::string bin = LUMITERA_BINARY;

    // A worker plays one case after another in its own copy of the data.
    std::atomic<std::size_t> next{0};
    std::mutex lock;
    std::vector<std::string> failures;
    int refused = 0, played = 0;
    auto work = [&](const fs::path dir) {
        const fs::path data = dir / "data";
        fs::copy(LUMITERA_DATA_DIR, data, fs::copy_options::recursive);
        for (std::size_t n; (n = next++) < cases.size();) {
            const Case& c = cases[n];
            const std::string label = c.file + " " + c.change + " " + c.object;
            const fs::path file = data / "layouts" / c.file;
            std::ofstream(file, std::ios::trunc) << changed(layouts[c.file], c).dump(1);
            fs::remove(dir / "p.dat");
            testsupport::AppRun check =
                testsupport::runApp(bin + " check --data " + data.string() + " >/dev/null", dir);
            const Road& road = roadOf.at(c.file);
            std::ofstream(dir / "road.txt", std::ios::trunc) << placed(road.script, centres(layouts[c.file]));
            std::string start = bin + " --headless --data " + data.string() + " --store " +
                                (dir / "p.dat").string() + " --ads interstitial=never --script " +
                                (dir / "road.txt").string() + " --trace " + (dir / "trace.jsonl").string();
            if (*road.start) start += std::string(" --screen ") + road.start;
            testsupport::AppRun run = testsupport::runApp(start, dir);

            std::string why;
            if (check.status == 2) {
                // Refused: by both, with the same lines, naming the file and the object.
                const auto checkLines = linesOf(check.err);
                if (run.status != 2) why = "check refuses it, the start does not (" + std::to_string(run.status) + ")";
                for (const std::string& l : linesOf(run.err))
                    if (std::find(checkLines.begin(), checkLines.end(), l) == checkLines.end())
                        why = "the start says what check does not: " + l;
                const bool namesFile = check.err.find(file.string()) != std::string::npos;
                const bool namesObject =
                    std::any_of(c.names.begin(), c.names.end(), [&](const std::string& name) {
                        return check.err.find('"' + name + '"') != std::string::npos ||
                               check.err.find(" " + name + " component") != std::string::npos;
                    });
                if (why.empty() && !(namesFile && namesObject))
                    why = "the refusal does not name the file and the object: " + check.err;
            } else if (check.status != 0) {
                why = "check ended with " + std::to_string(check.status) + ": " + check.err;
            } else if (run.status != 0) {
                why = "passes check, and then the reader is stuck (" + std::to_string(run.status) +
                      "): " + run.err;
            }
            fs::copy_file(committed / c.file, file, fs::copy_options::overwrite_existing);
            std::lock_guard<std::mutex> hold(lock);
            ++(check.status == 2 ? refused : played);
            if (!why.empty()) failures.push_back(label + ": " + why);
        }
        fs::remove_all(dir);
    };
    std::vector<std::thread> workers;
    for (int i = 0; i < 6; ++i) workers.emplace_back(work, testsupport::scratchDir("softlock"));
    for (auto& w : workers) w.join();

    for (const std::string& f : failures) ADD_FAILURE() << f;
    // Both kinds occur: the table is no list of refusals only.
    EXPECT_GT(refused, 0);
    EXPECT_GT(played, 0);
    std::cout << cases.size() << " changed layouts: " << refused << " refused, " << played << " played\n";
}

}  // namespace

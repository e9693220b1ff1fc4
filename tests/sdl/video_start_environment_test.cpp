// The environment set for the display's start: an empty compose table and no
// launched session bus while it runs, the user's own choices kept, and
// everything as it was once it ends.
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "frontends/sdl/window.h"

namespace {

std::optional<std::string> env(const char* name) {
    const char* v = std::getenv(name);
    return v ? std::optional<std::string>(v) : std::nullopt;
}

void set(const char* name, const std::optional<std::string>& v) {
    if (v)
        setenv(name, v->c_str(), 1);
    else
        unsetenv(name);
}

TEST(VideoStartEnvironment, SetForTheStartAloneKeepingTheUsers) {
    const auto keptCompose = env("XCOMPOSEFILE"), keptBus = env("DBUS_SESSION_BUS_ADDRESS");
    struct Case {
        std::optional<std::string> compose, bus;          // as the user gave them
        std::optional<std::string> startCompose, startBus;  // during the start
    } cases[] = {
        {std::nullopt, std::nullopt, "/dev/null", "disabled:"},
        {"/home/u/.XCompose", std::nullopt, "/home/u/.XCompose", "disabled:"},
        {std::nullopt, "unix:path=/run/user/1000/bus", "/dev/null", "unix:path=/run/user/1000/bus"},
    };
    for (const Case& c : cases) {
        set("XCOMPOSEFILE", c.compose);
        set("DBUS_SESSION_BUS_ADDRESS", c.bus);
        {
            frontends::sdl::VideoStartEnvironment start;
            EXPECT_EQ(env("XCOMPOSEFILE"), c.startCompose);
            EXPECT_EQ(env("DBUS_SESSION_BUS_ADDRESS"), c.startBus);
        }
        EXPECT_EQ(env("XCOMPOSEFILE"), c.compose);
        EXPECT_EQ(env("DBUS_SESSION_BUS_ADDRESS"), c.bus);
    }
    set("XCOMPOSEFILE", keptCompose);
    set("DBUS_SESSION_BUS_ADDRESS", keptBus);
}

}  // namespace

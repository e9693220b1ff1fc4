// The window's names of SDL's keys against the game's key table: every key
// the game has is one the window can name, so no key of the table is dead
// in the window while the browser has it.
#include "frontends/sdl/key_names.h"

#include <gtest/gtest.h>

#include <SDL.h>

#include <set>
#include <string>

#include "frontends/layers/controls.h"

namespace {

TEST(KeyNames, EveryKeyOfTheGameIsOneTheWindowNames) {
    std::set<std::string> named;
    for (SDL_Keycode k = 0; k < 128; ++k) named.insert(frontends::keyNameOf(k));
    for (int s = 0; s < SDL_NUM_SCANCODES; ++s)
        named.insert(frontends::keyNameOf(SDL_SCANCODE_TO_KEYCODE(static_cast<SDL_Scancode>(s))));
    for (const frontends::Key& k : frontends::gameKeys())
        EXPECT_TRUE(named.count(k.name)) << k.name << " is in the game's keys, but no SDL key is named so";
}

TEST(KeyNames, KeysAreNamedAsTheBrowserNamesThem) {
    const struct {
        SDL_Keycode key;
        const char* name;
    } cases[] = {
        {SDLK_SPACE, "Space"},        {SDLK_RETURN, "Enter"},     {SDLK_KP_ENTER, "NumpadEnter"},
        {SDLK_1, "Digit1"},           {SDLK_KP_1, "Numpad1"},     {SDLK_KP_0, "Numpad0"},
        {SDLK_KP_9, "Numpad9"},       {SDLK_a, "KeyA"},           {SDLK_z, "KeyZ"},
        {SDLK_LCTRL, "ControlLeft"},  {SDLK_RCTRL, "ControlRight"}, {SDLK_F11, "F11"},
        {SDLK_PAGEUP, "PageUp"},      {SDLK_DOWN, "ArrowDown"},   {SDLK_UNKNOWN, ""},
    };
    for (const auto& c : cases) EXPECT_EQ(frontends::keyNameOf(c.key), c.name) << SDL_GetKeyName(c.key);
}

}  // namespace

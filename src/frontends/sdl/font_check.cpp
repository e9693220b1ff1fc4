/*
 * Tests a font by opening it once at an arbitrary size and closing it again, starting the font
 * library only if it is not running yet and stopping it afterwards.
 */
#include "frontends/sdl/font_check.h"

#include <SDL_ttf.h>

namespace frontends::sdl {

std::string fontFileFault(const std::string& path) {
    const bool started = TTF_WasInit() > 0;
    if (!started && TTF_Init() != 0)
        return std::string("the font library does not start: ") + TTF_GetError();
    std::string fault;
    if (TTF_Font* font = TTF_OpenFont(path.c_str(), 16))
        TTF_CloseFont(font);
    else
        fault = std::string("not a font (") + TTF_GetError() + ")";
    if (!started) TTF_Quit();
    return fault;
}

}  // namespace frontends::sdl

// Compiled with the game composition's include root: the browser builds it too, so it never includes the window's front-end.
#include "frontends/sdl/window.h"

// Compiled with the headless front-end's include root: it never includes the window's front-end.
#include "frontends/sdl/window.h"

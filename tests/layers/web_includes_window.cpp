// Compiled with the browser front-end's include root, as the browser's build
// makes it: the page's front-end never includes the window's.
#include "frontends/sdl/window.h"

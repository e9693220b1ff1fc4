// Compiled as the app is: a header of the window front-end that needs SDL's
// headers cannot be included, as only that front-end sees them.
#include "frontends/sdl/canvas_renderer.h"

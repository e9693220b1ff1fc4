// Compiled with a game library's include root: no game library sees SDL.
#include <SDL.h>

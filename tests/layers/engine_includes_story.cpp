// Compiled with the engine's include root: the engine includes nothing of the game.
#include "story/model/story.h"

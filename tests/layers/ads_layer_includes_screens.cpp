// Compiled with the ads layer's include root: it draws the ads stand-in and never reaches the screens.
#include "screens/main.h"

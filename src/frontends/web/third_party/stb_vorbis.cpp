// The implementation of stb_vorbis (Debian's libstb-dev), compiled once here.
#include <stb/stb_vorbis.h>

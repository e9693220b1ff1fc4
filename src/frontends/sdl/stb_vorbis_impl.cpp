// The implementation of stb_vorbis (Debian's libstb-dev), compiled once here
// for the streamed music (music_stream.cpp).
#include <stb/stb_vorbis.h>

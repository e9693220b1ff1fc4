// Decodes Ogg Vorbis in wasm, for browsers that cannot (their decodeAudioData
// refuses it): stb_vorbis from Debian's libstb-dev.

#include <emscripten.h>

#include <cstdlib>

extern "C" int stb_vorbis_decode_memory(const unsigned char* mem, int len, int* channels,
                                        int* sample_rate, short** output);

extern "C" {

// Returns the number of frames, or -1; `info` receives channels and sample
// rate, `samples` the interleaved 16-bit samples (freed with free()).
EMSCRIPTEN_KEEPALIVE int lumi_decode_vorbis(const unsigned char* data, int size, int* info,
                                            short** samples) {
    int channels = 0, rate = 0;
    short* out = nullptr;
    const int frames = stb_vorbis_decode_memory(data, size, &channels, &rate, &out);
    if (frames < 0 || !out) {
        std::free(out);
        return -1;
    }
    info[0] = channels;
    info[1] = rate;
    *samples = out;
    return frames;
}
}

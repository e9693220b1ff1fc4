#pragma once

#include "assetgen/audio_buffer.h"
#include "assetgen/rng.h"

namespace assetgen {

struct Note {
    double start = 0;   // seconds
    double freq = 220;  // Hz
    double length = 1;  // seconds held; the release rings on after
    float velocity = 1;
    float pan = 0;
};

// The voices the music is played on; each adds one note into a buffer. Simple on
// purpose: sines, saws, noise, a plucked string and a few filters and envelopes.
class Instruments {
  public:
    enum class Texture { Sea, Rain, Wind, Hiss, Scrape, Swell };

    static void piano(AudioBuffer& out, const Note& n, Rng& rng);
    static void pluck(AudioBuffer& out, const Note& n, Rng& rng);
    static void bell(AudioBuffer& out, const Note& n);
    static void musicBox(AudioBuffer& out, const Note& n);
    static void flute(AudioBuffer& out, const Note& n, Rng& rng);
    static void pad(AudioBuffer& out, const Note& n);
    static void strings(AudioBuffer& out, const Note& n);
    static void choir(AudioBuffer& out, const Note& n, bool reversed);
    static void drone(AudioBuffer& out, const Note& n);
    static void taiko(AudioBuffer& out, const Note& n, Rng& rng);
    static void pulseBass(AudioBuffer& out, const Note& n);
    static void heartbeat(AudioBuffer& out, const Note& n);
    // A stretch of filtered noise whose level rises and falls over the note.
    static void texture(AudioBuffer& out, const Note& n, Texture kind, Rng& rng);
};

}  // namespace assetgen

// Glyphraid's music: a composition written as note events, and the instruments that play it
// into one seamless loop.
#pragma once
#include <vector>

#include "synth.h"

namespace snd {

constexpr int kStepSamples = 5000;  // one sixteenth note: 132.3 beats a minute
constexpr int kStepsPerBar = 16;

enum class Voice { lead, soft_lead, counter, bass, arp, pad, kick, snare, hat, open_hat, crash };

// One note or drum hit; step and len count sixteenths from the start of the piece.
struct Event {
    Voice voice;
    int step;
    int len;
    int note;       // MIDI note number; drums ignore it
    double vel;     // 0..1
    double timbre;  // lead: pulse width
};

struct Score {
    int steps = 0;  // length of the loop
    // Sixteenths from the end of the loop that the file plays first, so that the file's cut
    // falls where only the tails of notes are sounding.
    int lead_in = 0;
    std::vector<Event> events;
};

Score compose();

// Renders the score as a loop: whatever rings past the end is laid over the start, so the
// last sample flows into the first.
Stereo render_music(const Score& score);

}  // namespace snd

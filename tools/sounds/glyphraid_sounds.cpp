// Glyphraid's three effects: the volley, the enemy explosion and the game-over phrase. They
// share the music's key (A minor) and its pulse-wave colour.
#include <algorithm>
#include <cmath>

#include "effects.h"

namespace snd {

namespace {

double at(size_t i) {
    return static_cast<double>(i) / kRate;
}
double onset(double t, double attack) {
    return t < attack ? t / attack : 1.0;
}

// One laser shot: a pulse diving from a high pitch, with a short breath of noise on the attack.
Mono pew(double top_hz, uint64_t seed) {
    Mono x(samples(0.12));
    Rng rng(seed);
    Svf hiss;
    OnePole soft;
    double ph = 0;
    for (size_t i = 0; i < x.size(); ++i) {
        double t = at(i);
        double f = 0.17 * top_hz + top_hz * std::exp(-t / 0.025);
        double duty = 0.5 - 0.25 * std::min(1.0, t / 0.06);  // thins out as it falls
        hiss.run(rng.noise(), 5000, 0.7);
        double v = pulse(ph, f / kRate, duty) + 0.6 * hiss.hp * std::exp(-t / 0.004);
        x[i] = soft.run(v, 6500) * onset(t, 0.001) * std::exp(-t / 0.04);
        ph = advance(ph, f / kRate);
    }
    return x;
}

// Slot 1: the volley: two shots 60 ms apart, the second a little lower and softer.
Mono volley() {
    Mono x(samples(0.2), 0.0);
    mix_into(x, pew(1550, 0x4701), 0, 1.0);
    mix_into(x, pew(1380, 0x4702), samples(0.06), 0.85);
    return x;
}

// Slot 2: an enemy explodes: chip-style stepped noise whose rate falls, a low boom and a
// filtered roar.
Mono enemy_explosion() {
    Mono x(samples(0.95));
    Rng rng(0x4703);
    Svf roar;
    OnePole round_steps;  // square steps would make the codec ring past the peak
    double held = 0, hold_phase = 0, ph = 0;
    for (size_t i = 0; i < x.size(); ++i) {
        double t = at(i);
        double rate = 600 + 9000 * std::exp(-t / 0.22);
        hold_phase += rate / kRate;
        if (hold_phase >= 1.0) {
            hold_phase -= std::floor(hold_phase);
            held = rng.uniform() < 0.5 ? -1.0 : 1.0;
        }
        roar.run(rng.noise(), 200 + 3000 * std::exp(-t / 0.15), 0.8);
        double f = 34 + 60 * std::exp(-t / 0.05);
        double boom = sine(ph) * std::exp(-t / 0.2);
        double env = onset(t, 0.002) * std::exp(-t / 0.22);
        double chip = round_steps.run(held, 4000);
        double v = 0.45 * chip * env + 1.2 * roar.lp * env + 0.8 * boom;
        x[i] = std::tanh(1.5 * v);
        ph = advance(ph, f / kRate);
    }
    return x;
}

// Slot 3: game over: a falling line E D C B to a long A that sags and fades, over a second
// voice and a bass walking A F E A.
struct PhraseNote {
    double start, len;
    int lead, second, bass;
};

Mono game_over() {
    const PhraseNote phrase[5] = {
        {0.00, 0.20, 76, 72, 45}, {0.22, 0.20, 74, 69, 41}, {0.44, 0.20, 72, 69, 41},
        {0.66, 0.30, 71, 68, 40}, {0.98, 1.20, 69, 64, 45},
    };
    Mono x(samples(2.5), 0.0);
    for (const PhraseNote& n : phrase) {
        const bool last = n.lead == 69;
        Mono note(samples(n.len + 0.3));
        OnePole soft;
        double pl = 0, ps = 0, pb = 0;
        for (size_t i = 0; i < note.size(); ++i) {
            double t = at(i);
            double vib =
                last ? 0.2 * std::clamp((t - 0.25) / 0.3, 0.0, 1.0) * std::sin(2 * kPi * 5 * t)
                     : 0.0;
            double sag = last ? -0.6 * std::clamp((t - 0.5) / 0.7, 0.0, 1.0) : 0.0;
            double fade = last ? std::exp(-t / 0.7) : 1.0;
            double env = adsr(t, n.len, 0.006, 0.1, 0.7, last ? 0.25 : 0.05) * fade;
            double sl = midi_hz(n.lead + vib + sag) / kRate;
            double ss = midi_hz(n.second + sag) / kRate;
            double sb = midi_hz(n.bass) / kRate;
            double v = pulse(pl, sl, 0.25) + 0.45 * pulse(ps, ss, 0.5) + 0.9 * tri(pb);
            note[i] = soft.run(v, 4000) * env;
            pl = advance(pl, sl);
            ps = advance(ps, ss);
            pb = advance(pb, sb);
        }
        mix_into(x, note, samples(n.start), 1.0);
    }
    return x;
}

}  // namespace

Mono glyphraid_effect(int slot) {
    switch (slot) {
        case 1:
            return finish_effect(volley(), -20, kOggCeiling);
        case 2:
            return finish_effect(enemy_explosion(), -13, kOggCeiling);
        case 3:
            return finish_effect(game_over(), -18, kOggCeiling);
        default:
            return {};
    }
}

}  // namespace snd

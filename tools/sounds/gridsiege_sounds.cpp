// Gridsiege's eight sounds. The straight shot plays many times a second, so it is short, soft
// at the top and the quietest of the played sounds; the explosion is the loudest.
#include <algorithm>
#include <cmath>

#include "effects.h"

namespace snd {

namespace {

double at(size_t i) {
    return static_cast<double>(i) / kRate;
}

// Attack ramp of a few milliseconds, so no sound starts with a step.
double onset(double t, double attack) {
    return t < attack ? t / attack : 1.0;
}

// Slot 0, never played: a soft, high two-partial blip.
Mono blip() {
    Mono x(samples(0.15));
    for (size_t i = 0; i < x.size(); ++i) {
        double t = at(i);
        double v = std::sin(2 * kPi * 740 * t) + 0.3 * std::sin(2 * kPi * 1480 * t);
        x[i] = v * onset(t, 0.003) * std::exp(-t / 0.04);
    }
    return x;
}

// Slot 1: a shot with sideways speed. Two detuned saws dive through a resonant band with a
// fast warble, so it reads as a swerving zip rather than the plain shot.
Mono slanted_shot() {
    Mono x(samples(0.15));
    Svf band;
    double p1 = 0, p2 = 0.5;
    for (size_t i = 0; i < x.size(); ++i) {
        double t = at(i);
        double f = (440 + 1150 * std::exp(-t / 0.04)) * (1 + 0.04 * std::sin(2 * kPi * 34 * t));
        double v = saw(p1, f / kRate) + saw(p2, f * 1.013 / kRate);
        band.run(v, f * 2.2, 2.5);
        x[i] = band.bp * onset(t, 0.003) * std::exp(-t / 0.045);
        p1 = advance(p1, f / kRate);
        p2 = advance(p2, f * 1.013 / kRate);
    }
    return x;
}

// Slot 2: the straight shot: a quick falling pulse-and-triangle blip over a tiny click.
Mono straight_shot() {
    Mono x(samples(0.085));
    Rng rng(0x2A02);
    Svf tone, click;
    double ph = 0;
    for (size_t i = 0; i < x.size(); ++i) {
        double t = at(i);
        double f = 380 + 1000 * std::exp(-t / 0.018);
        double step = f / kRate;
        double v =
            (0.55 * pulse(ph, step, 0.5) + 0.45 * tri(ph)) * onset(t, 0.002) * std::exp(-t / 0.022);
        click.run(rng.noise(), 3000, 0.7);
        tone.run(v + 0.5 * click.hp * std::exp(-t / 0.003), 4500, 0.7);
        x[i] = tone.lp;
        ph = advance(ph, step);
    }
    return x;
}

// Slot 3: a pickup: a rising major arpeggio whose last note rings on with vibrato, plus an echo.
Mono pickup() {
    const double notes[4] = {84, 88, 91, 96};  // C6 E6 G6 C7
    const double note_len = 0.05;
    Mono dry(samples(0.48));
    OnePole soft;
    double ph = 0, ph8 = 0;
    for (size_t i = 0; i < dry.size(); ++i) {
        double t = at(i);
        int k = std::min(3, static_cast<int>(t / note_len));
        double since = t - k * note_len;
        double held = k == 3 ? since : 0.0;
        double vib = 0.2 * std::clamp((held - 0.08) / 0.1, 0.0, 1.0) * std::sin(2 * kPi * 7 * t);
        double step = midi_hz(notes[k] + vib) / kRate;
        double accent = 1.0 + 0.35 * std::exp(-since / 0.015);
        double body = k < 3 ? 1.0 : std::exp(-held / 0.12);
        double v = pulse(ph, step, 0.25) + 0.3 * sine(ph8);
        dry[i] = soft.run(v, 7000) * onset(t, 0.002) * accent * body;
        ph = advance(ph, step);
        ph8 = advance(ph8, 2 * step);
    }
    Mono x(samples(0.62), 0.0);
    mix_into(x, dry, 0, 1.0);
    mix_into(x, dry, samples(0.09), 0.3);
    return x;
}

// Slot 4, never played: a soft low wooden tock.
Mono tock() {
    Mono x(samples(0.12));
    Rng rng(0x2A04);
    Svf knock;
    double ph = 0;
    for (size_t i = 0; i < x.size(); ++i) {
        double t = at(i);
        double f = 160 + 40 * std::exp(-t / 0.015);
        knock.run(rng.noise(), 900, 2.0);
        double v = tri(ph) * std::exp(-t / 0.03) + 0.3 * knock.bp * std::exp(-t / 0.006);
        x[i] = v * onset(t, 0.002);
        ph = advance(ph, f / kRate);
    }
    return x;
}

// Slot 5: the gun hit or a monster destroyed: a thump, a darkening roar and scattered crackle,
// driven into soft saturation for punch.
Mono explosion() {
    Mono x(samples(0.8));
    Rng rng(0x2A05);
    Svf roar, crackle;
    double ph = 0;
    for (size_t i = 0; i < x.size(); ++i) {
        double t = at(i);
        roar.run(rng.noise(), 160 + 5200 * std::exp(-t / 0.09), 0.9);
        double noise = roar.lp * (1.6 + 0.8 * std::exp(-t / 0.05)) * std::exp(-t / 0.2);
        double f = 38 + 95 * std::exp(-t / 0.04);
        double thump = sine(ph) * std::exp(-t / 0.14);
        double spark = rng.uniform() < 0.006 * std::exp(-t / 0.25) ? rng.noise() * 6.0 : 0.0;
        crackle.run(spark, 2600, 3.0);
        double v = 0.9 * noise + 0.8 * thump + 0.5 * crackle.bp;
        x[i] = std::tanh(2.0 * v * onset(t, 0.002));
        ph = advance(ph, f / kRate);
    }
    return x;
}

// Slot 6: a screen opens: an A major chord of detuned saws swelling through an opening filter,
// with a rising breath of noise.
Mono swell() {
    const double chord[5] = {57, 64, 69, 73, 76};
    const double len = 0.58, peak = 0.36;
    Mono x(samples(len));
    Rng rng(0x2A06);
    Svf filter, air;
    double ph[10] = {0, 0.1, 0.2, 0.3, 0.4, 0.5, 0.6, 0.7, 0.8, 0.9};
    for (size_t i = 0; i < x.size(); ++i) {
        double t = at(i);
        double v = 0;
        for (int k = 0; k < 10; ++k) {
            double step = midi_hz(chord[k / 2] + (k % 2 ? 0.08 : -0.08)) / kRate;
            v += saw(ph[k], step);
            ph[k] = advance(ph[k], step);
        }
        double open = std::min(t / peak, 1.0);
        filter.run(v * 0.2, 300 * std::pow(15.0, open), 1.2);
        air.run(rng.noise(), 500 * std::pow(12.0, open), 1.5);
        double env = t < peak ? open * open : 0.5 + 0.5 * std::cos(kPi * (t - peak) / (len - peak));
        x[i] = (filter.lp + 0.15 * air.bp) * env;
    }
    return x;
}

// Slot 7: the shield absorbs a hit: a bright inharmonic FM ring over a falling zap.
Mono shield_zap() {
    Mono x(samples(0.36));
    Svf zap;
    double pz = 0;
    for (size_t i = 0; i < x.size(); ++i) {
        double t = at(i);
        double index = 5.0 * std::exp(-t / 0.06) + 0.6;
        double ring = std::sin(2 * kPi * 1250 * t + index * std::sin(2 * kPi * 1767 * t)) *
                      std::exp(-t / 0.09);
        double bell =
            std::sin(2 * kPi * 2960 * t) * std::sin(2 * kPi * 1870 * t) * std::exp(-t / 0.12);
        double f = 200 + 2600 * std::exp(-t / 0.03);
        zap.run(saw(pz, f / kRate), 2 * f, 2.0);
        double v = 0.6 * ring + 0.3 * bell + 0.5 * zap.bp * std::exp(-t / 0.05);
        x[i] = v * onset(t, 0.001);
        pz = advance(pz, f / kRate);
    }
    return x;
}

struct Slot {
    Mono (*make)();
    double rms_db;  // whole-file level
};

// Levels: the explosion leads; the shot sits eleven decibels under it; the two unplayed ones
// whisper.
const Slot kSlots[8] = {
    {blip, -30}, {slanted_shot, -23}, {straight_shot, -23}, {pickup, -19},
    {tock, -30}, {explosion, -12},    {swell, -20},         {shield_zap, -18},
};

}  // namespace

Mono gridsiege_sound(int slot) {
    if (slot < 0 || slot > 7) return {};
    const Slot& s = kSlots[slot];
    return finish_effect(s.make(), s.rms_db, kWavCeiling);
}

}  // namespace snd

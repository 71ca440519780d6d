// The music's instruments: pulse leads, a triangle bass with some edge, pulse arpeggios, a
// saw pad and noise drums, mixed into a loop with a ping-pong echo on the lead.
#include "music.h"

#include <algorithm>
#include <cmath>

namespace snd {

namespace {

constexpr double kStepSeconds = static_cast<double>(kStepSamples) / kRate;

// Where a voice sits in the stereo field and how much of it goes to the echo.
struct Placement {
    double pan;  // -1 left .. +1 right
    double echo;
};

Placement place(Voice v) {
    switch (v) {
        case Voice::lead:
            return {0.0, 0.32};
        case Voice::soft_lead:
            return {0.0, 0.4};
        case Voice::counter:
            return {0.35, 0.15};
        case Voice::arp:
            return {-0.45, 0.18};
        case Voice::snare:
            return {0.08, 0.0};
        case Voice::hat:
        case Voice::open_hat:
            return {-0.25, 0.0};
        case Voice::crash:
            return {0.3, 0.0};
        default:
            return {0.0, 0.0};
    }
}

// A sung note: slow vibrato that fades in once the note has settled.
double vibrato(double t) {
    double depth = 0.16 * std::clamp((t - 0.18) / 0.25, 0.0, 1.0);
    return depth * std::sin(2.0 * kPi * 5.5 * t);
}

Mono lead(const Event& e, double len) {
    Mono x(samples(len + 0.08));
    OnePole tone;
    double ph = 0;
    for (size_t i = 0; i < x.size(); ++i) {
        double t = static_cast<double>(i) / kRate;
        double step = midi_hz(e.note + vibrato(t)) / kRate;
        double env = adsr(t, len * 0.94, 0.004, 0.14, 0.62, 0.07);
        x[i] = tone.run(pulse(ph, step, e.timbre), 5200) * env * e.vel * 0.21;
        ph = advance(ph, step);
    }
    return x;
}

Mono soft_lead(const Event& e, double len) {
    Mono x(samples(len + 0.15));
    OnePole tone;
    double ph = 0;
    for (size_t i = 0; i < x.size(); ++i) {
        double t = static_cast<double>(i) / kRate;
        double step = midi_hz(e.note + vibrato(t)) / kRate;
        double env = adsr(t, len * 0.96, 0.02, 0.25, 0.75, 0.15);
        double v = 0.75 * tri(ph) + 0.25 * pulse(ph, step, 0.5);
        x[i] = tone.run(v, 3200) * env * e.vel * 0.3;
        ph = advance(ph, step);
    }
    return x;
}

Mono counter(const Event& e, double len) {
    Mono x(samples(len + 0.1));
    OnePole tone;
    double ph = 0;
    double step = midi_hz(e.note) / kRate;
    for (size_t i = 0; i < x.size(); ++i) {
        double t = static_cast<double>(i) / kRate;
        double env = adsr(t, len * 0.9, 0.012, 0.2, 0.6, 0.1);
        x[i] = tone.run(pulse(ph, step, 0.5), 2600) * env * e.vel * 0.085;
        ph = advance(ph, step);
    }
    return x;
}

// Triangle for the body, a filtered saw for the edge small speakers can reproduce.
Mono bass(const Event& e, double len) {
    Mono x(samples(len + 0.04));
    Svf edge;
    double ph = 0;
    double step = midi_hz(e.note) / kRate;
    for (size_t i = 0; i < x.size(); ++i) {
        double t = static_cast<double>(i) / kRate;
        double env = adsr(t, len * 0.78, 0.003, 0.09, 0.7, 0.03);
        edge.run(saw(ph, step), 700 + 900 * std::exp(-t / 0.05), 0.9);
        x[i] = (0.8 * tri(ph) + 0.4 * edge.lp) * env * e.vel * 0.27;
        ph = advance(ph, step);
    }
    return x;
}

Mono arp(const Event& e, double len) {
    Mono x(samples(len + 0.05));
    OnePole tone;
    double ph = 0;
    double step = midi_hz(e.note) / kRate;
    for (size_t i = 0; i < x.size(); ++i) {
        double t = static_cast<double>(i) / kRate;
        double env = adsr(t, len * 0.85, 0.002, 0.09, 0.3, 0.04);
        x[i] = tone.run(pulse(ph, step, 0.125), 4200) * env * e.vel * 0.11;
        ph = advance(ph, step);
    }
    return x;
}

// Two saws a few cents apart per note; returned as left and right for width.
Stereo pad(const Event& e, double len) {
    Stereo x(samples(len + 0.5));
    Svf fl, fr;
    double pl = 0, pr = 0.37;
    double sl = midi_hz(e.note - 0.07) / kRate;
    double sr = midi_hz(e.note + 0.07) / kRate;
    for (size_t i = 0; i < x.frames(); ++i) {
        double t = static_cast<double>(i) / kRate;
        double env = adsr(t, len, 0.3, 0.4, 0.8, 0.5) * e.vel * 0.045;
        fl.run(saw(pl, sl), 1300, 0.7);
        fr.run(saw(pr, sr), 1300, 0.7);
        x.left[i] = fl.lp * env;
        x.right[i] = fr.lp * env;
        pl = advance(pl, sl);
        pr = advance(pr, sr);
    }
    return x;
}

Mono kick(const Event& e, Rng& rng) {
    Mono x(samples(0.32));
    double ph = 0;
    for (size_t i = 0; i < x.size(); ++i) {
        double t = static_cast<double>(i) / kRate;
        double f = 46 + 115 * std::exp(-t / 0.032);
        double body = sine(ph) * std::exp(-t / 0.15);
        double click = rng.noise() * std::exp(-t / 0.0015) * 0.25;
        x[i] = (body + click) * std::min(1.0, t / 0.001) * e.vel * 0.32;
        ph = advance(ph, f / kRate);
    }
    return x;
}

Mono snare(const Event& e, Rng& rng) {
    Mono x(samples(0.22));
    Svf hiss;
    double ph = 0;
    for (size_t i = 0; i < x.size(); ++i) {
        double t = static_cast<double>(i) / kRate;
        hiss.run(rng.noise(), 1400, 0.6);
        double body = tri(ph) * std::exp(-t / 0.045) * 0.55;
        double noise = hiss.hp * std::exp(-t / 0.065);
        x[i] = (body + noise) * std::min(1.0, t / 0.001) * e.vel * 0.32;
        ph = advance(ph, (180 + 40 * std::exp(-t / 0.01)) / kRate);
    }
    return x;
}

Mono hat(const Event& e, Rng& rng, double decay, double length, double gain) {
    Mono x(samples(length));
    Svf hiss;
    for (size_t i = 0; i < x.size(); ++i) {
        double t = static_cast<double>(i) / kRate;
        hiss.run(rng.noise(), 7500, 0.8);
        x[i] = hiss.hp * std::exp(-t / decay) * std::min(1.0, t / 0.0007) * e.vel * gain;
    }
    return x;
}

Mono crash(const Event& e, Rng& rng) {
    Mono x(samples(1.6));
    Svf hiss, ring;
    for (size_t i = 0; i < x.size(); ++i) {
        double t = static_cast<double>(i) / kRate;
        double n = rng.noise();
        hiss.run(n, 4200, 0.7);
        ring.run(n, 6300, 6.0);
        x[i] = (hiss.hp + 0.5 * ring.bp) * std::exp(-t / 0.5) * std::min(1.0, t / 0.002) * e.vel *
               0.09;
    }
    return x;
}

// Adds a sound into the loop at a sample position; whatever runs past the end wraps to the start.
void add_wrapped(Mono& dst, const Mono& src, size_t at, double gain) {
    size_t n = dst.size();
    for (size_t i = 0; i < src.size(); ++i) dst[(at + i) % n] += src[i] * gain;
}

// Ping-pong echo of a dotted eighth. The loop is run through it three times, so the echoes of
// the end of the piece are already ringing when the start comes round.
void echo(Stereo& out, const Mono& send) {
    const size_t n = send.size();
    const size_t delay = 3 * kStepSamples;
    const double feedback = 0.42, wet = 0.5;
    Mono l(n, 0.0), r(n, 0.0);
    OnePole dull_l, dull_r;
    for (int pass = 0; pass < 3; ++pass) {
        for (size_t i = 0; i < n; ++i) {
            size_t from = (i + n - delay) % n;
            l[i] = dull_l.run(send[from] + feedback * r[from], 3500);
            r[i] = dull_r.run(l[from], 3500);
        }
    }
    for (size_t i = 0; i < n; ++i) {
        out.left[i] += wet * l[i];
        out.right[i] += wet * r[i];
    }
}

}  // namespace

Stereo render_music(const Score& score) {
    const size_t n = static_cast<size_t>(score.steps) * kStepSamples;
    Stereo out(n);
    Mono send(n, 0.0);
    Rng rng(0x6C7970687261ull);
    for (const Event& e : score.events) {
        const size_t at = static_cast<size_t>(e.step) * kStepSamples;
        const double len = e.len * kStepSeconds;
        if (e.voice == Voice::pad) {
            Stereo p = pad(e, len);
            add_wrapped(out.left, p.left, at, 1.0);
            add_wrapped(out.right, p.right, at, 1.0);
            continue;
        }
        Mono x;
        switch (e.voice) {
            case Voice::lead:
                x = lead(e, len);
                break;
            case Voice::soft_lead:
                x = soft_lead(e, len);
                break;
            case Voice::counter:
                x = counter(e, len);
                break;
            case Voice::bass:
                x = bass(e, len);
                break;
            case Voice::arp:
                x = arp(e, len);
                break;
            case Voice::kick:
                x = kick(e, rng);
                break;
            case Voice::snare:
                x = snare(e, rng);
                break;
            case Voice::hat:
                x = hat(e, rng, 0.016, 0.08, 0.17);
                break;
            case Voice::open_hat:
                x = hat(e, rng, 0.09, 0.35, 0.1);
                break;
            case Voice::crash:
                x = crash(e, rng);
                break;
            case Voice::pad:
                break;
        }
        const Placement p = place(e.voice);
        const double angle = (p.pan + 1.0) * kPi / 4.0;  // equal power
        add_wrapped(out.left, x, at, std::cos(angle));
        add_wrapped(out.right, x, at, std::sin(angle));
        if (p.echo > 0) add_wrapped(send, x, at, p.echo);
    }
    echo(out, send);
    // A constant offset can be taken out without disturbing the loop; a filter could not.
    remove_dc(out.left);
    remove_dc(out.right);
    const size_t shift = static_cast<size_t>(score.lead_in) * kStepSamples % n;
    std::rotate(out.left.begin(), out.left.end() - shift, out.left.end());
    std::rotate(out.right.begin(), out.right.end() - shift, out.right.end());
    // A player may restart the loop a little late, after a moment of silence; ramps of a few
    // milliseconds on the quiet tails at the cut keep that moment from clicking.
    fade_ends(out.left, 0.003, 0.003);
    fade_ends(out.right, 0.003, 0.003);
    return out;
}

}  // namespace snd

/*
 * Makes and shapes sound one sample at a time, then finishes whole buffers. The oscillators and
 * the envelope keep no state: the caller passes phase in cycles, from 0 up to 1, or time in
 * seconds. The random generator and the filters carry state between calls, so their results depend
 * on call order. Levelling, fading and mixing work in place on buffers.
 */
#include "synth.h"

#include <algorithm>
#include <cmath>

namespace snd {

// Only the state advance is stored; the mixing works on a copy. The same starting state therefore
// gives the same sequence, and unsigned wraparound is expected.
uint64_t Rng::next() {
    uint64_t z = (state += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

double Rng::uniform() {
    // Keeps the top 53 bits, which a double holds exactly, and scales them so that the result can
    // be 0 but never 1.
    return static_cast<double>(next() >> 11) * (1.0 / 9007199254740992.0);
}

double Rng::noise() {
    return uniform() * 2.0 - 1.0;
}

double midi_hz(double note) {
    // Note 69 gives 440 Hz and 81 gives 880; fractions of a semitone work too.
    return 440.0 * std::pow(2.0, (note - 69.0) / 12.0);
}

size_t samples(double seconds) {
    return static_cast<size_t>(std::lround(seconds * kRate));
}

// Correction for a unit step that falls inside this sample (polynomial band-limited step).
static double blep(double t, double dt) {
    // Just after the step the correction runs from -1 up to 0; just before it, from 0 up to 1. The
    // two ranges must not overlap, so dt stays at or below one half.
    if (t < dt) {
        t /= dt;
        return t + t - t * t - 1.0;
    }
    if (t > 1.0 - dt) {
        t = (t - 1.0) / dt;
        return t * t + t + t + 1.0;
    }
    return 0.0;
}

double pulse(double phase, double step, double duty) {
    double v = phase < duty ? 1.0 : -1.0;
    v += blep(phase, step);
    // Shifts the phase so that the falling edge lands on 0, where blep expects a step: with duty
    // 0.25, phase 0.3 becomes 0.05.
    double fall = phase + 1.0 - duty;
    fall -= std::floor(fall);
    v -= blep(fall, step);
    // A duty of 0.25 has mean -0.5, so the output swings between 1.5 and -0.5, beyond the usual
    // range of 1.
    return v - (2.0 * duty - 1.0);  // centred, so narrow pulses carry no offset
}

double saw(double phase, double step) {
    // The wrap is a downward step, hence the minus sign.
    return 2.0 * phase - 1.0 - blep(phase, step);
}

double tri(double phase) {
    return phase < 0.5 ? 4.0 * phase - 1.0 : 3.0 - 4.0 * phase;
}

double sine(double phase) {
    return std::sin(2.0 * kPi * phase);
}

double adsr(double t, double note_len, double attack, double decay, double sustain,
            double release) {
    // A note that ends during attack or decay releases from the level it had reached: attack 0.1
    // and length 0.05 start the release at 0.5. Zero attack or decay skips its division.
    auto held = [&](double u) {
        if (u < attack) return u / attack;
        u -= attack;
        if (u < decay) return 1.0 - (1.0 - sustain) * (u / decay);
        return sustain;
    };
    if (t < 0) return 0.0;
    if (t < note_len) return held(t);
    double r = t - note_len;
    if (r >= release) return 0.0;
    return held(note_len) * (1.0 - r / release);
}

void Svf::run(double x, double cutoff_hz, double q) {
    // The tangent below grows without bound toward half the sample rate, so the cutoff stops short
    // of it. Coefficients are worked out on each call, so the cutoff may move from sample to
    // sample; q must not be zero.
    double fc = std::clamp(cutoff_hz, 10.0, kRate * 0.45);
    double g = std::tan(kPi * fc / kRate);
    double k = 1.0 / q;
    double a1 = 1.0 / (1.0 + g * (g + k));
    double a2 = g * a1;
    double a3 = g * a2;
    double v3 = x - ic2;
    double v1 = a1 * ic1 + a2 * v3;
    double v2 = ic2 + a2 * ic1 + a3 * v3;
    // Both states are updated only after v1 and v2 are known, since those need the old values.
    ic1 = 2.0 * v1 - ic1;
    ic2 = 2.0 * v2 - ic2;
    lp = v2;
    bp = v1;
    hp = x - k * v1 - v2;
}

double OnePole::run(double x, double cutoff_hz) {
    double a = 1.0 - std::exp(-2.0 * kPi * cutoff_hz / kRate);
    y += a * (x - y);
    return y;
}

static double to_db(double v) {
    // The floor avoids the logarithm of zero and lets level_channels recognise silence.
    return v > 0 ? 20.0 * std::log10(v) : -200.0;
}
static double from_db(double db) {
    return std::pow(10.0, db / 20.0);
}

static double sum_squares(const Mono& x) {
    double s = 0;
    for (double v : x) s += v * v;
    return s;
}

// Identity below half the ceiling, then bends smoothly toward the ceiling without reaching it.
static double soft_limit(double v, double ceiling) {
    double knee = ceiling * 0.5;
    double a = std::fabs(v);
    if (a <= knee) return v;
    double room = ceiling - knee;
    // The curve leaves the knee with slope 1, so there is no kink. With a ceiling of 1.0, an input
    // of 1.0 comes out near 0.88.
    double out = knee + room * std::tanh((a - knee) / room);
    return v < 0 ? -out : out;
}

// Gain and soft limit over all channels together; the gain is found by a fixed number of
// corrections, since the limiter takes back some of the level.
static void level_channels(std::vector<Mono*> chans, double target_rms_db, double ceiling_db) {
    double ceiling = from_db(ceiling_db);
    std::vector<Mono> work;
    for (Mono* c : chans) work.emplace_back(c->size());
    // Always starts from the untouched input, so limiting doesn't pile up over the passes.
    auto render = [&](double gain) {
        double squares = 0;
        size_t count = 0;
        for (size_t k = 0; k < chans.size(); ++k) {
            const Mono& in = *chans[k];
            for (size_t i = 0; i < in.size(); ++i) work[k][i] = soft_limit(in[i] * gain, ceiling);
            squares += sum_squares(work[k]);
            count += in.size();
        }
        return count ? to_db(std::sqrt(squares / count)) : -200.0;
    };
    double gain = 1.0;
    if (render(gain) < -190.0) return;  // silence stays silence
    // Each pass adds the missing decibels: 6 dB short roughly doubles the gain.
    for (int i = 0; i < 12; ++i) gain *= from_db(target_rms_db - render(gain));
    // The last correction changed the gain after the work buffers were filled, so they are
    // rendered once more.
    render(gain);
    for (size_t k = 0; k < chans.size(); ++k) *chans[k] = work[k];
}

void set_level(Mono& x, double target_rms_db, double ceiling_db) {
    level_channels({&x}, target_rms_db, ceiling_db);
}

void set_level(Stereo& x, double target_rms_db, double ceiling_db) {
    level_channels({&x.left, &x.right}, target_rms_db, ceiling_db);
}

void fade_ends(Mono& x, double in_seconds, double out_seconds) {
    size_t n = x.size();
    size_t fi = std::min(n, samples(in_seconds));
    size_t fo = std::min(n, samples(out_seconds));
    // The first and last samples become exactly zero if their fade has any length. In a short
    // buffer the fades overlap and multiply.
    for (size_t i = 0; i < fi; ++i) x[i] *= 0.5 - 0.5 * std::cos(kPi * i / fi);
    for (size_t i = 0; i < fo; ++i) x[n - 1 - i] *= 0.5 - 0.5 * std::cos(kPi * i / fo);
}

void remove_dc(Mono& x) {
    if (x.empty()) return;
    double mean = 0;
    for (double v : x) mean += v;
    mean /= x.size();
    for (double& v : x) v -= mean;
}

Mono finish_effect(Mono x, double rms_db, double ceiling_db) {
    // One-pole high-pass at about 20 Hz; it starts from rest, so a silent start stays silent.
    const double a = std::exp(-2.0 * kPi * 20.0 / kRate);
    double last_in = 0, last_out = 0;
    for (double& v : x) {
        // Only changes in the input feed the output, so a constant offset dies away.
        double out = a * (last_out + v - last_in);
        last_in = v;
        last_out = out;
        v = out;
    }
    set_level(x, rms_db, ceiling_db);
    // Fading follows levelling so that the gain acts on the unfaded sound and the ends stay at
    // zero.
    fade_ends(x, 0.001, 0.008);
    return x;
}

void mix_into(Mono& dst, const Mono& src, size_t offset, double gain) {
    // Whatever would pass the end of dst is dropped; dst never grows.
    for (size_t i = 0; i < src.size() && offset + i < dst.size(); ++i)
        dst[offset + i] += src[i] * gain;
}

}  // namespace snd

// Building blocks of the sound generator: a seeded noise source, band-limited oscillators,
// envelopes, filters and the level tools that bring every sound to its place in the mix.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

namespace snd {

constexpr int kRate = 44100;
constexpr double kPi = 3.14159265358979323846;

using Mono = std::vector<double>;

// Stereo signal as two equally long channels.
struct Stereo {
    Mono left, right;
    explicit Stereo(size_t frames = 0) : left(frames, 0.0), right(frames, 0.0) {}
    size_t frames() const { return left.size(); }
};

// splitmix64: the only source of randomness, so every run makes the same bytes.
struct Rng {
    uint64_t state;
    explicit Rng(uint64_t seed) : state(seed) {}
    uint64_t next();
    double uniform();  // [0, 1)
    double noise();    // [-1, 1)
};

double midi_hz(double note);  // 69 = A4 = 440 Hz
size_t samples(double seconds);

// Oscillators take a phase in [0, 1) and the phase step per sample (frequency / rate);
// pulse and saw are smoothed at their edges so high notes do not alias.
double pulse(double phase, double step, double duty);
double saw(double phase, double step);
double tri(double phase);
double sine(double phase);

// Advances a phase by step and wraps it into [0, 1).
inline double advance(double phase, double step) {
    phase += step;
    return phase - static_cast<double>(static_cast<int64_t>(phase));
}

// Attack, decay to sustain, hold until note_len, then release; all in seconds.
double adsr(double t, double note_len, double attack, double decay, double sustain, double release);

// State-variable filter (trapezoidal); cutoff may change every sample.
struct Svf {
    double ic1 = 0, ic2 = 0;
    double lp = 0, bp = 0, hp = 0;
    void run(double x, double cutoff_hz, double q);
};

// One-pole low-pass smoother.
struct OnePole {
    double y = 0;
    double run(double x, double cutoff_hz);
};

// Brings a sound to target_rms_db while keeping every sample under ceiling_db: gain first,
// then a soft knee that rounds off only the peaks that would pass the ceiling.
void set_level(Mono& x, double target_rms_db, double ceiling_db);
void set_level(Stereo& x, double target_rms_db, double ceiling_db);

// Smooth ramps over the first and last seconds of a sound, so it starts and ends at zero.
void fade_ends(Mono& x, double in_seconds, double out_seconds);

// Removes a constant offset (the mean) from a signal.
void remove_dc(Mono& x);

// The finishing steps every effect shares: a gentle high-pass against offset, the level, and
// short fades so it starts and ends at zero.
Mono finish_effect(Mono x, double rms_db, double ceiling_db);

// Adds src into dst starting at sample offset, scaled by gain; samples past the end are dropped.
void mix_into(Mono& dst, const Mono& src, size_t offset, double gain);

}  // namespace snd

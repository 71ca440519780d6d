// The headless "sound device": 44100 Hz stereo, driven by the virtual clock, with every sound
// call recorded for tests.
#include "backend.h"
#include "headless/sound_clock.h"
#include "kit/headless.h"

namespace kit {

namespace {

constexpr int kRate = 44100;

std::vector<headless::SoundEvent> events;
bool device_open = false;
uint64_t elapsed_ms = 0;      // virtual time since the device opened
uint64_t elapsed_frames = 0;  // sample frames the mixer has been moved on by

}  // namespace

const std::vector<headless::SoundEvent>& headless::sound_events() {
    return events;
}

void headless::restart_sound_clock() {
    events.clear();
    elapsed_ms = 0;
    elapsed_frames = 0;
}

void headless::advance_sound(int ms) {
    if (ms <= 0 || !device_open) return;
    // Whole milliseconds in, whole sample frames out, with no rounding drift over a long run.
    elapsed_ms += static_cast<uint64_t>(ms);
    uint64_t target = elapsed_ms * kRate / 1000;
    detail::skip_sound(static_cast<size_t>(target - elapsed_frames));
    elapsed_frames = target;
}

bool backend::open_sound(int* rate, int* channels) {
    *rate = kRate;
    *channels = 2;
    device_open = true;
    return true;
}

void backend::close_sound() {
    device_open = false;
}

void backend::lock_sound(bool /*locked*/) {}  // the virtual clock runs on the game's thread

void backend::sound_called(AudioCall call, const std::string& sound, Channel channel, double pan) {
    static constexpr headless::SoundEvent::Kind kinds[] = {
        headless::SoundEvent::Play, headless::SoundEvent::Stop, headless::SoundEvent::Pause,
        headless::SoundEvent::Resume, headless::SoundEvent::Pan};
    events.push_back({kinds[static_cast<int>(call)], headless::frame(), sound, channel, pan});
}

}  // namespace kit

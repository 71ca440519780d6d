// The headless "sound device": 44100 Hz stereo, driven by the virtual clock, with every sound
// call recorded for tests.
#include "platform/core/backend.h"
#include "platform/core/mixer.h"
#include "platform/headless.h"

namespace kit {

namespace {

constexpr int kRate = 44100;

std::vector<headless::SoundEvent> events;
uint64_t elapsed_ms = 0;      // virtual time since the device opened
uint64_t elapsed_frames = 0;  // sample frames the mixer has been moved on by

void record(detail::AudioCall call, const std::string& sound, Channel channel, double pan) {
    static constexpr headless::SoundEvent::Kind kinds[] = {
        headless::SoundEvent::Play, headless::SoundEvent::Stop, headless::SoundEvent::Pause,
        headless::SoundEvent::Resume, headless::SoundEvent::Pan};
    events.push_back({kinds[static_cast<int>(call)], headless::frame(), sound, channel, pan});
}

}  // namespace

const std::vector<headless::SoundEvent>& headless::sound_events() {
    return events;
}

void detail::audio_start(bool want_device) {
    AudioOutput& out = audio_output();
    events.clear();
    elapsed_ms = 0;
    elapsed_frames = 0;
    out.rate = kRate;
    out.channels = 2;
    out.mixer.reset(kRate, 2);
    out.lock = nullptr;
    out.unlock = nullptr;
    out.note = record;
    out.open = want_device;
}

void detail::audio_shutdown() {
    AudioOutput& out = audio_output();
    out.open = false;
    out.mixer.reset(kRate, 2);
}

void detail::audio_advance(int ms) {
    if (ms <= 0) return;
    // Whole milliseconds in, whole sample frames out, with no rounding drift over a long run.
    elapsed_ms += static_cast<uint64_t>(ms);
    uint64_t target = elapsed_ms * kRate / 1000;
    audio_output().mixer.advance(static_cast<size_t>(target - elapsed_frames));
    elapsed_frames = target;
}

}  // namespace kit

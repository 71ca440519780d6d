// The SDL sound device: a small buffer filled by the kit's mixer from SDL's audio thread.
#include <SDL.h>

#include "platform/core/backend.h"
#include "platform/core/mixer.h"

namespace kit::detail {

namespace {

SDL_AudioDeviceID device = 0;

void fill(void* /*userdata*/, Uint8* stream, int len) {
    AudioOutput& out = audio_output();
    size_t frames =
        static_cast<size_t>(len) / (sizeof(int16_t) * static_cast<size_t>(out.channels));
    out.mixer.mix(reinterpret_cast<int16_t*>(stream), frames);
}

void lock() {
    SDL_LockAudioDevice(device);
}
void unlock() {
    SDL_UnlockAudioDevice(device);
}

}  // namespace

void audio_start(bool want_device) {
    AudioOutput& out = audio_output();
    out.open = false;
    out.rate = 44100;
    out.channels = 2;
    if (!want_device || SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return;
    SDL_AudioSpec want{};
    want.freq = 44100;
    want.format = AUDIO_S16SYS;
    want.channels = 2;
    want.samples = 512;  // about 12 ms: a shot is heard in the frame it is fired
    want.callback = fill;
    SDL_AudioSpec have{};
    // The format stays S16 (SDL converts if it must); rate and channel count are taken as the
    // device offers them, and every sound is converted to those at load.
    device =
        SDL_OpenAudioDevice(nullptr, 0, &want, &have,
                            SDL_AUDIO_ALLOW_FREQUENCY_CHANGE | SDL_AUDIO_ALLOW_CHANNELS_CHANGE);
    if (device == 0 || have.channels < 1 || have.channels > kMaxDeviceChannels || have.freq <= 0) {
        if (device != 0) SDL_CloseAudioDevice(device);
        device = 0;
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return;
    }
    out.rate = have.freq;
    out.channels = have.channels;
    out.mixer.reset(out.rate, out.channels);
    out.lock = lock;
    out.unlock = unlock;
    out.note = nullptr;
    out.open = true;
    SDL_PauseAudioDevice(device, 0);
}

void audio_shutdown() {
    AudioOutput& out = audio_output();
    if (!out.open) return;
    out.open = false;
    SDL_CloseAudioDevice(device);
    device = 0;
    out.mixer.reset(out.rate, out.channels);
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void audio_advance(int /*ms*/) {}  // the device's own clock drives the mixer

}  // namespace kit::detail

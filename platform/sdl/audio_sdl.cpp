// The SDL sound device: a small buffer filled by the kit's mixer from SDL's audio thread.
#include <SDL.h>

#include <cstdio>
#include <string>

#include "backend.h"
#include "core/mixer.h"
#include "sdl/sdl_backend.h"

namespace kit::backend {

namespace {

SDL_AudioDeviceID device = 0;
int device_channels = 2;

void fill(void* /*userdata*/, Uint8* stream, int len) {
    size_t frames =
        static_cast<size_t>(len) / (sizeof(int16_t) * static_cast<size_t>(device_channels));
    detail::mix_sound(reinterpret_cast<int16_t*>(stream), frames);
}

bool open_device(int* rate, int* channels) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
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
    if (device == 0 || have.channels < 1 || have.channels > detail::kMaxDeviceChannels ||
        have.freq <= 0) {
        if (device != 0) {
            SDL_CloseAudioDevice(device);
            SDL_SetError("the device offers %d channels at %d Hz", have.channels, have.freq);
        }
        device = 0;
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    *rate = have.freq;
    *channels = device_channels = have.channels;
    SDL_PauseAudioDevice(device, 0);
    return true;
}

}  // namespace

bool open_sound(int* rate, int* channels) {
    detail::hold_driver_messages(true);
    bool opened = open_device(rate, channels);
    detail::hold_driver_messages(false);
    // No sound on a machine without sound hardware is expected: the game plays silently. Where
    // there is hardware, or the player named a driver, say why it stays silent.
    const char* asked = SDL_GetHint(SDL_HINT_AUDIODRIVER);
    if (!opened && ((asked && *asked) || detail::sound_hardware_present())) {
        std::string why = SDL_GetError();
        if (const char* said = detail::driver_said(); *said)
            why += std::string(why.empty() ? "" : "; ") + said;
        std::fprintf(stderr, "no sound: the sound device could not be opened (%s)\n", why.c_str());
    }
    return opened;
}

void close_sound() {
    if (device == 0) return;
    SDL_CloseAudioDevice(device);
    device = 0;
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void lock_sound(bool locked) {
    if (device == 0) return;
    locked ? SDL_LockAudioDevice(device) : SDL_UnlockAudioDevice(device);
}

void sound_called(AudioCall, const std::string&, Channel, double) {}  // the device is heard

}  // namespace kit::backend

namespace kit::detail {

void pause_sound_device(bool paused) {
    if (backend::device != 0) SDL_PauseAudioDevice(backend::device, paused ? 1 : 0);
}

}  // namespace kit::detail

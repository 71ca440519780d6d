// The SDL sound device: a small buffer filled by the kit's mixer from SDL's audio thread.
#include <SDL.h>
#ifdef __linux__
#include <dlfcn.h>
#include <glob.h>
#include <sys/stat.h>
#endif

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "backend.h"
#include "core/mixer.h"

namespace kit::backend {

namespace {

SDL_AudioDeviceID device = 0;
int device_channels = 2;

void fill(void* /*userdata*/, Uint8* stream, int len) {
    size_t frames =
        static_cast<size_t>(len) / (sizeof(int16_t) * static_cast<size_t>(device_channels));
    detail::mix_sound(reinterpret_cast<int16_t*>(stream), frames);
}

#ifdef __linux__

// ALSA's library prints its configuration trail to stderr ("ALSA lib confmisc.c:855:(parse_card)
// cannot find card '0'", eight lines) when SDL looks for a device on a machine without a sound
// card. While the device is looked for, its messages are kept instead, and only the last one is
// shown, with SDL's own reason, when a sound device exists but cannot be opened.
using AlsaHandler = void (*)(const char* file, int line, const char* function, int err,
                             const char* fmt, ...);
using SetAlsaHandler = int (*)(AlsaHandler);
SetAlsaHandler set_alsa_handler = nullptr;
char alsa_said[256] = "";

void keep_alsa_message(const char* /*file*/, int /*line*/, const char* /*function*/, int /*err*/,
                       const char* fmt, ...) {
    va_list args;
    va_start(args, fmt);
    std::vsnprintf(alsa_said, sizeof alsa_said, fmt, args);
    va_end(args);
}

void hold_alsa_messages(bool hold) {
    if (!set_alsa_handler) {
        // The same library SDL loads for its ALSA driver; left loaded for the program's life.
        void* alsa = dlopen("libasound.so.2", RTLD_NOW | RTLD_NOLOAD);
        if (!alsa) alsa = dlopen("libasound.so.2", RTLD_NOW);
        if (alsa)
            set_alsa_handler =
                reinterpret_cast<SetAlsaHandler>(dlsym(alsa, "snd_lib_error_set_handler"));
        if (!set_alsa_handler) return;
    }
    set_alsa_handler(hold ? keep_alsa_message : nullptr);  // nullptr: ALSA's own printing again
}

// A sound card, or a sound server, that a player would expect to hear.
bool sound_hardware_present() {
    glob_t found{};
    bool cards = glob("/dev/snd/pcmC*", 0, nullptr, &found) == 0 && found.gl_pathc > 0;
    globfree(&found);
    if (cards) return true;
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (!runtime) return false;
    struct stat st {};
    for (const char* server : {"/pulse/native", "/pipewire-0"})
        if (stat((std::string(runtime) + server).c_str(), &st) == 0) return true;
    return false;
}

#else

void hold_alsa_messages(bool) {}

// Windows has a sound device wherever it has an audio endpoint; one that cannot be opened is
// worth a line.
bool sound_hardware_present() {
    return true;
}

char alsa_said[1] = "";

#endif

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
    hold_alsa_messages(true);
    bool opened = open_device(rate, channels);
    hold_alsa_messages(false);
    // No sound on a machine without sound hardware is expected: the game plays silently. Where
    // there is hardware, or the player named a driver, say why it stays silent.
    const char* asked = SDL_GetHint(SDL_HINT_AUDIODRIVER);
    if (!opened && ((asked && *asked) || sound_hardware_present())) {
        std::string why = SDL_GetError();
        if (alsa_said[0]) why += std::string(why.empty() ? "" : "; ") + "ALSA: " + alsa_said;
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

// The sound device's system side on Linux. ALSA's library prints its configuration trail to
// stderr ("ALSA lib confmisc.c:855:(parse_card) cannot find card '0'", eight lines) when SDL looks
// for a device on a machine without a sound card. While the device is looked for, its messages
// are kept instead, and only the last one is shown, with SDL's own reason, when a sound device
// exists but cannot be opened.
#include <dlfcn.h>
#include <glob.h>
#include <sys/stat.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "sdl/sdl_backend.h"

namespace kit::detail {

namespace {

using AlsaHandler = void (*)(const char* file, int line, const char* function, int err,
                             const char* fmt, ...);
using SetAlsaHandler = int (*)(AlsaHandler);
SetAlsaHandler set_alsa_handler = nullptr;
char alsa_said[256] = "ALSA: ";
constexpr size_t kPrefix = 6;  // "ALSA: "

void keep_alsa_message(const char* /*file*/, int /*line*/, const char* /*function*/, int /*err*/,
                       const char* fmt, ...) {
    va_list args;
    va_start(args, fmt);
    std::vsnprintf(alsa_said + kPrefix, sizeof alsa_said - kPrefix, fmt, args);
    va_end(args);
}

}  // namespace

void hold_driver_messages(bool hold) {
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

const char* driver_said() {
    return alsa_said[kPrefix] ? alsa_said : "";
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

}  // namespace kit::detail

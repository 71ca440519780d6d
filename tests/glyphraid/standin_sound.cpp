// A tenth of a second of a quiet 440 Hz tone as Ogg Vorbis (mono, 8000 Hz), written in place
// of a sound file that the data folder does not hold yet.
#include <cmath>

#include "game_run.h"
#include "ogg_encoder.h"

std::string standin_sound() {
    static const std::string bytes = encode_ogg(1, 8000, 800, [](size_t frame, int) {
        return static_cast<float>(0.1 *
                                  std::sin(2 * M_PI * 440 * static_cast<double>(frame) / 8000));
    });
    return bytes;
}

// The WAV loader on any bytes, and the conversion after it: each loads or refuses, never reads
// outside the data and never makes a sound beyond the size limit.
#include <cstddef>
#include <cstdint>
#include <string>

#include "core/mixer.h"
#include "kit/audio.h"
#include "kit/decode.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string bytes(reinterpret_cast<const char*>(data), size);
    auto pcm = kit::decode_wav(bytes);
    if (pcm && (pcm->channels < 1 || pcm->channels > 2 || pcm->samples.size() % pcm->channels))
        __builtin_trap();
    // Then the conversion every loaded sound goes through, to the usual device format.
    if (pcm) {
        auto converted = kit::detail::convert_pcm(*pcm, 44100, 2);
        if (converted &&
            (converted->channels != 2 || converted->samples.size() > kit::max_sound_samples))
            __builtin_trap();
    }
    return 0;
}

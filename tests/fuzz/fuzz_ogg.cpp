// The Ogg Vorbis loader on any bytes: it loads or refuses, and never reads outside the data.
#include <cstddef>
#include <cstdint>
#include <string>

#include "kit/audio.h"
#include "kit/decode.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string bytes(reinterpret_cast<const char*>(data), size);
    auto pcm = kit::decode_ogg(bytes);
    if (pcm && (pcm->channels < 1 || pcm->channels > 2 || pcm->samples.size() % pcm->channels))
        __builtin_trap();
    return 0;
}

// Glyphraid's highscore file on any bytes: a file of 4 bytes or more gives its first 4 as the
// score, a shorter one counts as no highscore.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "fuzz_input.h"
#include "glyphraid.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    int32_t expected = 0;
    if (size >= 4) std::memcpy(&expected, data, 4);  // little-endian machine
    if (read_highscore(*fuzz::stream(data, size)) != expected) __builtin_trap();
    return 0;
}

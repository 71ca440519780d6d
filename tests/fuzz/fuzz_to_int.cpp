// Text to integer on any bytes: never undefined behaviour, whatever the length or digits.
#include <cstddef>
#include <cstdint>
#include <string>

#include "kit/text.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    volatile int value = kit::to_int(text);
    (void)value;
    return 0;
}

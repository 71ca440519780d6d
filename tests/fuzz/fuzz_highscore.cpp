// Glyphraid's highscore file on any bytes: a file of 4 bytes or more gives its first 4 as the
// score, a shorter one counts as no highscore.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "glyphraid.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The game reads ".HS" in its working directory: each run of the target gets its own, and
    // the fuzzer's own relative paths need the old one back afterwards.
    static const std::string dir = [] {
        std::string d =
            (std::filesystem::temp_directory_path() / ("kit-fuzz-hs-" + std::to_string(getpid())))
                .string();
        std::filesystem::create_directories(d);
        return d;
    }();
    static const std::string home = std::filesystem::current_path().string();
    if (chdir(dir.c_str()) != 0) __builtin_trap();
    std::FILE* f = std::fopen(".HS", "wb");
    if (!f) __builtin_trap();
    if (size && std::fwrite(data, 1, size, f) != size) __builtin_trap();
    std::fclose(f);
    highscore = 12345;
    load_highscore();
    if (chdir(home.c_str()) != 0) __builtin_trap();
    int32_t expected = 0;
    if (size >= 4) std::memcpy(&expected, data, 4);  // little-endian machine
    if (highscore != expected) __builtin_trap();
    return 0;
}

// The readers that take a path get the fuzzer's bytes through one temporary file per process
// (in TMPDIR, which tools/fuzz.sh points into the build folder).
#pragma once
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>

#include "kit/window.h"

namespace fuzz {

inline const std::string& temp_path() {
    static const std::string path =
        (std::filesystem::temp_directory_path() / ("kit-fuzz-" + std::to_string(getpid()) + ".dat"))
            .string();
    return path;
}

inline const std::string& write_temp(const uint8_t* data, size_t size) {
    const std::string& path = temp_path();
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) __builtin_trap();
    if (size && std::fwrite(data, 1, size, f) != size) __builtin_trap();
    std::fclose(f);
    return path;
}

// The back buffer the drawing readers need, opened once per process.
inline void open_window_once(int width, int height, int flags) {
    static bool open = kit::open_graphics(width, height, 0, 60, flags);
    (void)open;
}

}  // namespace fuzz

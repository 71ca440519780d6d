// What the targets share: the fuzzer's bytes as a stream read straight from memory, and a back
// buffer opened once per process.
//
// libFuzzer runs a slow leak check after every input that leaves more allocations than it
// frees, so each target gives back the heap its input made the game keep in global state
// (release() below) before it returns.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "kit/stream.h"
#include "kit/window.h"

namespace fuzz {

inline std::string bytes(const uint8_t* data, size_t size) {
    return std::string(reinterpret_cast<const char*>(data), size);
}

inline std::unique_ptr<kit::ReadStream> stream(const uint8_t* data, size_t size) {
    return kit::ReadStream::from_bytes(bytes(data, size));
}

// Empties a kept string and frees its heap (clear() keeps the capacity).
inline void release(std::string& text) {
    std::string().swap(text);
}

inline void open_window_once(int width, int height) {
    static bool open = kit::open_graphics(width, height, 0, 60, 1);
    (void)open;
}

}  // namespace fuzz

// A replay file on any bytes: read as it stands, and again with its check sum made right, so
// that the fuzzer reaches the header's fields and the body behind them. A file that reads must
// write back to one that reads the same.
#include <cstddef>
#include <cstdint>
#include <string>

#include "core/replay_file.h"

namespace {

void read_and_round_trip(const std::string& bytes) {
    kit::detail::ReplayFile replay, again;
    std::string why;
    if (!kit::detail::read_replay(bytes, &replay, &why)) {
        if (why.empty()) __builtin_trap();  // a refusal always says why
        return;
    }
    if (!kit::detail::read_replay(kit::detail::write_replay(replay), &again, &why) ||
        replay != again)
        __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string bytes(reinterpret_cast<const char*>(data), size);
    read_and_round_trip(bytes);
    if (size >= 4) {
        uint32_t crc = kit::detail::replay_check_sum(bytes, size - 4);
        for (int i = 0; i < 4; ++i) bytes[size - 4 + i] = char((crc >> (8 * i)) & 255);
        read_and_round_trip(bytes);
    }
    return 0;
}

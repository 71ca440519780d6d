// A replay file on any bytes: read as it stands, and again with its check sum made right, so
// that the fuzzer reaches the header's fields and the body behind them. A file that reads must
// write back to one that reads the same.
#include <cstddef>
#include <cstdint>
#include <string>

#include "core/replay_file.h"

namespace {

uint32_t crc32(const std::string& bytes, size_t count) {
    uint32_t crc = 0xFFFFFFFFu;
    for (size_t i = 0; i < count; ++i) {
        crc ^= uint8_t(bytes[i]);
        for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1)));
    }
    return ~crc;
}

bool same(const kit::detail::ReplayFile& a, const kit::detail::ReplayFile& b) {
    if (a.keys.size() != b.keys.size()) return false;
    for (size_t i = 0; i < a.keys.size(); ++i)
        if (a.keys[i].spot != b.keys[i].spot || a.keys[i].key != b.keys[i].key ||
            a.keys[i].down != b.keys[i].down)
            return false;
    return a.game == b.game && a.game_version == b.game_version && a.data_hash == b.data_hash &&
           a.date == b.date && a.game_number == b.game_number && a.game_start == b.game_start &&
           a.end == b.end && a.end_kind == b.end_kind && a.score == b.score && a.wave == b.wave &&
           a.checksum == b.checksum && a.clock == b.clock && a.values == b.values &&
           a.checks == b.checks;
}

void read_and_round_trip(const std::string& bytes) {
    kit::detail::ReplayFile replay, again;
    std::string why;
    if (!kit::detail::read_replay(bytes, &replay, &why)) {
        if (why.empty()) __builtin_trap();  // a refusal always says why
        return;
    }
    if (!kit::detail::read_replay(kit::detail::write_replay(replay), &again, &why) ||
        !same(replay, again))
        __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string bytes(reinterpret_cast<const char*>(data), size);
    read_and_round_trip(bytes);
    if (size >= 4) {
        uint32_t crc = crc32(bytes, size - 4);
        for (int i = 0; i < 4; ++i) bytes[size - 4 + i] = char((crc >> (8 * i)) & 255);
        read_and_round_trip(bytes);
    }
    return 0;
}

// A replay's file: what a run recorded, written to bytes and read back (docs/replay-format.md).
#pragma once
#ifndef KIT_INTERNAL
#error "core/replay_file.h belongs to the kit; games include the headers in kit/"
#endif
#include <cstdint>
#include <string>
#include <vector>

namespace kit::detail {

constexpr int kReplayFormat = 1;
constexpr size_t kReplayFileLimit = 16u << 20;  // bytes: days of play, never a real replay's size
constexpr size_t kReplayNameSize = 16;          // the game's name and its version, each padded

// Where in the run something happened: the frames presented before it, and the kit's input calls
// (key_hit, key_down, flush_keys and wait_key's two) the game had made since the last present.
struct ReplaySpot {
    uint32_t frame = 0;
    uint32_t call = 0;
    bool operator==(const ReplaySpot&) const = default;
    auto operator<=>(const ReplaySpot&) const = default;
};

// A key's state as the game sees it changed: a press (counted as a hit) or a release. Key 0 is
// every key cleared at once, as when the window lost or regained the focus.
struct ReplayKey {
    ReplaySpot spot;
    uint8_t key = 0;
    bool down = false;
    bool operator==(const ReplayKey&) const = default;
};

enum class ReplayEnd : uint8_t {
    GameOver = 0,  // the kept game ended by itself (replay_game_ended)
    Program = 1    // the program ended with the game still going
};

struct ReplayFile {
    std::string game;          // at most 15 characters, as the game's own name
    std::string game_version;  // of the program that recorded it, at most 15
    uint64_t data_hash = 0;    // of the data files that shape a game (replay_data_hash)
    int64_t date = 0;          // when the run began: seconds since 1970, UTC
    uint32_t game_number = 0;  // which game of the run is the kept one, 1 for the first
    uint32_t game_start = 0;   // frames presented before the kept game's first
    ReplaySpot end;            // where the recording ends: the kept game's end
    ReplayEnd end_kind = ReplayEnd::GameOver;
    int32_t score = 0;  // as the game stood at the end
    int32_t wave = 0;
    uint32_t checksum = 0;
    std::vector<ReplayKey> keys;   // in the order they came
    std::vector<uint32_t> clock;   // every reading of the millisecond clock
    std::vector<int32_t> values;   // replay_value's values
    std::vector<uint32_t> checks;  // the state's checksum after frames 60, 120, 180 ...
    bool operator==(const ReplayFile&) const = default;
};

std::string write_replay(const ReplayFile& replay);
// False, with one line's cause in *why, for bytes that are no whole replay of this format: too
// short or too long, another kind of file, a newer format, damaged (the check sum at its end),
// or fields that contradict each other. Nothing is read beyond bytes.
bool read_replay(const std::string& bytes, ReplayFile* replay, std::string* why);

// The CRC-32 (zlib's) of the first count bytes: a replay's last four bytes hold it, of the rest.
uint32_t replay_check_sum(const std::string& bytes, size_t count);

// FNV-1a, 64 bits, over each file's name, length and bytes in turn; a file that cannot be read
// counts by its name alone.
uint64_t replay_data_hash(const std::vector<std::string>& files);

}  // namespace kit::detail

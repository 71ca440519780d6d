// The best score between runs: ".HS", one 4-byte little-endian integer, kept beside the program
// when it can be written there and in the player's data folder otherwise (an installed game).
#include <optional>
#include <string>

#include "glyphraid.h"
#include "kit/audio.h"
#include "kit/kept_files.h"
#include "kit/stream.h"

constexpr const char* highscore_file = ".HS";

// Where the score is read and saved: decided at start-up, beside the program until then.
static std::string highscore_path = highscore_file;

// A missing file is the first run.
void load_highscore() {
    highscore_path = kit::kept_file_path(highscore_file, "glyphraid");
    auto file = kit::ReadStream::open(highscore_path);
    if (!file) return;
    highscore = read_highscore(*file);
}

// A file shorter than 4 bytes counts as no highscore.
int read_highscore(kit::ReadStream& file) {
    return file.read_int().value_or(0);
}

// Exit hook. A better score of the game in progress counts even without a restart, and a better
// one that another copy of the game saved meanwhile is kept. The file is replaced in one step, or
// overwritten in one 4-byte write where only the file itself may be written, so a failed save
// leaves the old one as it was.
void save_highscore() {
    kit::stop_channel(music);
    if (points > highscore) highscore = points;
    if (auto file = kit::ReadStream::open(highscore_path)) {
        std::optional<int> saved = file->read_int();
        if (saved && *saved > highscore) highscore = *saved;
    }
    uint32_t value = static_cast<uint32_t>(highscore);
    std::string bytes;
    for (int i = 0; i < 4; ++i) bytes += static_cast<char>((value >> (8 * i)) & 0xFF);
    kit::save_file_atomically(highscore_path, bytes);
}

// The best score between runs: ".HS", one 4-byte little-endian integer, kept beside the program
// when it can be written there and in the player's data folder otherwise (an installed game).
#include <memory>
#include <optional>
#include <string>

#include "glyphraid.h"
#include "kit/audio.h"
#include "kit/kept_files.h"
#include "kit/stream.h"

constexpr const char* highscore_file = ".HS";

// Where the score is read and saved: decided at start-up, beside the program until then.
static std::string highscore_path = highscore_file;

// The first 4 bytes of the file, however large it is: only they hold the score.
static std::unique_ptr<kit::ReadStream> open_highscore() {
    return kit::ReadStream::open_start(highscore_path, 4);
}

// A missing file is the first run. A replay keeps the score read, as the game shows it.
void load_highscore() {
    highscore_path = kit::kept_file_path(highscore_file, "glyphraid");
    auto file = open_highscore();
    highscore = kit::replay_value(file ? read_highscore(*file) : 0);
}

// A file shorter than 4 bytes counts as no highscore.
int read_highscore(kit::ReadStream& file) {
    return file.read_int().value_or(0);
}

// Exit hook. A better score of the game in progress counts even without a restart, and a better
// one that another copy of the game saved meanwhile is kept: copies ending together take turns
// between reading and replacing. The file is replaced in one step, or overwritten in one 4-byte
// write where only the file itself may be written, so a failed save leaves the old one as it was
// (and the kit says why in a line).
void save_highscore() {
    kit::stop_channel(music);
    if (points > highscore) highscore = points;
    kit::update_file_locked(highscore_path, [] {
        if (auto file = open_highscore()) {
            std::optional<int> saved = file->read_int();
            if (saved && *saved > highscore) highscore = *saved;
        }
        uint32_t value = static_cast<uint32_t>(highscore);
        std::string bytes;
        for (int i = 0; i < 4; ++i) bytes += static_cast<char>((value >> (8 * i)) & 0xFF);
        return kit::save_file_atomically(highscore_path, bytes);
    });
}

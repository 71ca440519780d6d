// Replays: the kit records every game a program plays, from the program's start, so that it can
// be rerun exactly: the key changes the game saw and where in its frames it saw them, each
// reading of the clock, and the few outside values a game reads (its saved best score). The last
// game and the best one are kept in the player's data folder; a kept replay can be watched in
// the window, rerun headless to prove its score, and shared. The file format is
// docs/replay-format.md.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace kit {

// What a replay checks of the game's state: every 60 frames and as each game ends.
struct ReplayState {
    uint32_t checksum = 0;  // of everything that shapes what comes next (not sound, not notes)
    int score = 0;
    int wave = 0;  // 0 in a game without waves
};

struct ReplayGame {
    std::string name;                     // "gridsiege": the program, and the name in its replays
    std::string extension;                // of its replay files, without the dot: "gsreplay"
    std::vector<std::string> data_files;  // the data files that shape a game, hashed into replays
    std::function<ReplayState()> state;
};

// Called once at start-up, before anything is read from the clock or the keys: from here on the
// program's run is recorded. While a replay is played instead (watched or verified), this checks
// that it is a replay of this game, its format and its data files, and stops the program with
// one line naming what does not match.
void keep_replays(const ReplayGame& game);

// A game begins (its first frame is the next one presented) and ends. At its end the recording
// so far is kept as the last game, and as the best one when it beats the kept best (the higher
// wave, then the higher score). A game still going on when the program ends ends with it.
void replay_game_started();
void replay_game_ended();

// An outside value the game reads, such as the best score from its file: recorded, and while a
// replay plays, the recorded value is given back instead.
int replay_value(int value);

// True while a replay plays rather than a player: nothing the game saves is written then.
bool replay_playing();

}  // namespace kit

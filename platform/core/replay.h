// Recording a run and playing a replay back: what the rest of the core calls (replay.cpp).
#pragma once
#ifndef KIT_INTERNAL
#error "core/replay.h belongs to the kit; games include the headers in kit/"
#endif
#include <string>

#include "backend.h"

namespace kit::detail {

// How a replay plays: in the window for a player (from the kept game's first frame on, with
// Space, Right and Esc), or headless, to prove it (no frame shown) or to show it to a hook.
enum class ReplayShow { Window, None, Frames };

// Set before game_main: the replay this run plays instead of a player. what is a file's path, or
// "last" or "best" for the game's kept ones; keep_replays reads it.
void play_replay(const std::string& what, ReplayShow show);

// The input calls the game makes, each after the backend's events are read: while a replay
// plays, the recorded key changes due there are applied first (keys.cpp).
void replay_input_point();
// A key's state as the game sees it changed (key 0: all cleared), to be recorded.
void replay_key_changed(int key, bool down);
// While a replay plays, wait_key's wait is over at once, with code the lowest key hit: 0 ends
// the replay there (replay_input_point is called before, as after a wait of a player's).
void replay_wait_over(int code);
int replay_clock(int reading);  // the clock the game reads
// At each present, before the frame goes to the backend: false while it is not to be shown.
bool replay_frame();
// A key while a replay plays in the window: Space, Right and Esc steer it.
void replay_watch_key(int key, bool down);
// The program ends (the exit functions are about to run): a game still going ends with it.
void replay_program_ending();

// How the last replay played, for the tools that prove one.
struct ReplayOutcome {
    bool finished = false;  // it reached its end, or the point where it went otherwise
    bool matches = false;   // every checksum, the score and the wave as recorded
    std::string game, version;
    int score = 0, wave = 0;
    int frames = 0;      // of the kept game, from its first frame to its end
    int run_frames = 0;  // of the whole run replayed
    std::string line;    // one line: what it proved, or the first thing that differed
};
const ReplayOutcome& replay_outcome();

// Frames of play, 60 a second, as the kit's lines show a time: "1:35.6".
std::string replay_time(int frames);

void reset_replay();  // nothing recorded, nothing to play

}  // namespace kit::detail

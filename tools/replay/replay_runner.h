// A replay rerun headless with the game's main, from the folder that holds the game's data files.
#pragma once
#include <cstdint>
#include <functional>
#include <string>

#include "kit/headless.h"

struct ReplayRun {
    bool ran = false;      // false: the replay could not be played at all (message says why)
    bool matches = false;  // it reran as recorded
    std::string line;      // what it proved, or what went wrong, in one line
    int frames = 0;        // of the kept game
    int run_frames = 0;    // of the whole run, from the program's start
    int game_start = 0;    // frames before the kept game's first
};

// Reads the replay at path and reruns it. With a hook, every frame of the kept game is shown to
// it (the back buffer holds it; frame counts from the run's start).
ReplayRun rerun_replay(int (*main)(), const std::string& path, const std::string& data_folder,
                       std::function<void(int frame)> hook = nullptr);

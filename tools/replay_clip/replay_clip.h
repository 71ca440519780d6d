// A replay rerun headless and its frames written as an animated GIF: the game's own frames, one in
// two (30 a second, each shown 3, 3 and 4 hundredths of a second in turn so that the clip keeps
// the game's time), from and to a moment of the kept game, each pixel once or doubled.
#pragma once
#include <climits>
#include <string>
#include <vector>

struct ClipOptions {
    std::string replay;  // the replay file
    std::string out;     // the GIF
    int from = 0;        // the kept game's first frame in the clip (60 a second, 0 its first)
    int to = INT_MAX;    // the frame after the clip's last
    int scale = 1;       // 1 or 2
};

// Reads a command line: FILE [--from S] [--to S] [--scale 1|2] -o OUT.gif, seconds of the kept
// game. False, with one line in *why, for one that says no clip.
bool read_clip_options(int argc, const char* const* argv, ClipOptions* options, std::string* why);

struct ClipResult {
    bool written = false;  // the GIF is at options.out (else nothing new is there)
    std::string line;      // what was written, or why nothing was
    int frames = 0;        // of the GIF
    int quantised = 0;     // frames whose colours did not fit a table of their own
    bool global_palette = false;
    std::vector<bool> exact;  // per frame: the picture after it is the game's, every pixel
    int width = 0, height = 0;
    long long bytes = 0;
    double seconds = 0;  // taken to rerun and write it
};

// Writes the clip to a file beside options.out first, and puts it in its place once whole.
ClipResult clip_replay(int (*main)(), const ClipOptions& options, const std::string& data_folder);

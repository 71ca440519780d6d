// The headless backend: the same renderer and kit calls with no window, for tests and
// benchmarks. A virtual clock advances by the pacing schedule at each present, key presses
// come from a script per frame, sound calls are recorded, and any frame can be captured.
//
// Frames are counted by presents: frame 0 is what the game draws before its first present.
// Key events scheduled for frame f are applied when frame f begins (at start for f = 0).
// wait_key() lets virtual frames pass (clock and frame count, no present, no hook) until a key
// is hit; it flushes first, so the key must come in a later frame than the call. When the
// script holds nothing more, the run ends there as if max_frames were reached.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "kit/audio.h"
#include "kit/keys.h"

namespace kit::headless {

struct RunOptions {
    std::string folder;              // working directory for the game ("" keeps the current one)
    int max_frames = 1000;           // the run stops at this present
    uint32_t clock_start = 1000000;  // virtual millisecond clock when the run starts
    bool sound_device = true;        // false: behave as a machine without a sound device
    // A replay file the run plays instead of the script (kit/replay.h): frames are presented
    // (to the hook) from the kept game's first on when replay_frames is set, else none.
    std::string replay;
    bool replay_frames = false;
};

struct RunResult {
    bool ended = false;   // the game called end_program or stop_with_message, or returned
    int exit_code = 0;    // 0 from end_program, 1 from stop_with_message, else main's result
    std::string message;  // the text of stop_with_message
    int frames = 0;       // presents made
};

// Fresh kit state (generator 4660, keys, drawing state, audio log, exit functions), then runs
// the game's main until it ends, max_frames presents are made, or stop() is called. The key
// script and the present hook are used up by the run: set them again before the next one.
RunResult run(int (*main)(), const RunOptions& options = {});

// Key script: before run(), or from a present hook for frames still to come. Each frame's changes
// are forgotten once applied, so a player that plans as it goes can play for hours.
// tap = press and release both before frame f's tests.
void press(int frame, int key);
void release(int frame, int key);
void tap(int frame, int key);
void hold(int frame, int key, int frames);  // press at frame, release at frame + frames
// The window loses or regains the focus when frame f begins. As a window system does, keys held
// down in the script when the focus returns are reported once more as presses.
void focus_lost(int frame);
void focus_gained(int frame);
void close_window(int frame);  // the close box is used when frame f begins
// A game controller's button goes down or up at once (from a present hook, say), as the desktop
// backend hands it to the kit: it acts as the key the game mapped it to.
void pad_button(PadButton button, bool down);
void clear_script();

// Called after every present with the number of the frame just presented (0 for the first);
// the back buffer still holds that frame. Call before run().
void on_present(std::function<void(int frame)> hook);
void stop();  // from a hook: the run ends after this present
int frame();  // presents made so far

void set_clock(uint32_t ms);  // moves the virtual clock (the pacing schedule restarts)

struct SoundEvent {
    enum Kind { Play, Stop, Pause, Resume, Pan } kind;
    int frame;          // frame in which the call was made
    std::string sound;  // path of the sound as loaded ("" for calls on a channel)
    Channel channel;
    double pan;  // for Pan: the value after clamping
};
const std::vector<SoundEvent>& sound_events();

// The last presented frame as a PNG file.
bool save_png(const std::string& path);
// A copy of the last presented frame, 0xAARRGGBB.
std::vector<uint32_t> presented_frame();

}  // namespace kit::headless

// Internal hooks between the kit's parts and its two backends. Not for game code.
#pragma once
#include <bitset>

namespace kit::detail {

// Audio (core/audio*.cpp with sdl/audio_sdl.cpp or headless/audio_headless.cpp).
void audio_start(bool want_device);  // at kit start: opens the sound device if there is one
void audio_shutdown();               // at program end
void audio_advance(int ms);          // headless only: the virtual clock moved on by ms

// Key states (core), fed by the backends' event handling. F10, F11 and Alt+Enter belong to the
// window: key_event keeps them (and their release) from the game and returns what they ask for.
enum class WindowKey { None, Fullscreen, NextSize };
// A press (auto-repeats are filtered out before) or release; the window command it gives, if any.
WindowKey key_event(int code, bool down);
// Focus lost or regained: every state and count cleared; keys in down_now (still held as the
// focus returns) count as neither hit nor held until released and pressed again.
void keys_focus_changed(const std::bitset<256>& down_now = {});

// Event pumping (each backend): the SDL backend reads pending window and key events; the
// headless one has nothing to do. Key tests call it so presses made while the game was busy count.
void pump_events();
int take_lowest_hit();  // the lowest key 1..255 with a hit count, which is consumed; 0 for none
void reset_keys();      // every state, count and kept key cleared, as at program start

// Exit functions registered with add_exit_function, latest first; each runs once.
void run_exit_functions();
void reset_exit_functions();

// Application title (core/app.cpp); the backend shows it as the window caption.
void reset_app_title();    // back to the program's file name
void app_title_changed();  // each backend: the caption follows a set_app_title

// Drawing state (core/draw.cpp).
void allocate_back_buffer(int width, int height);  // black; 0 x 0 frees it
void reset_drawing();  // colour white, alpha 1, blend 2, clear colour black, scale 1, no buffer

}  // namespace kit::detail

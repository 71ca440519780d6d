// Internal hooks between the kit's parts and its two backends. Not for game code.
#pragma once

namespace kit::detail {

// Audio (core/audio*.cpp with sdl/audio_sdl.cpp or headless/audio_headless.cpp).
void audio_start(bool want_device);  // at kit start: opens the sound device if there is one
void audio_shutdown();               // at program end
void audio_advance(int ms);          // headless only: the virtual clock moved on by ms

// Key states (core), fed by the backends' event handling.
void key_event(int code, bool down);  // a press (auto-repeats are filtered out before) or release
void keys_focus_changed();            // focus lost or regained: every state and count cleared

// Event pumping (each backend): the SDL backend reads pending window and key events; the
// headless one has nothing to do. Key tests call it so presses made while the game was busy count.
void pump_events();
int take_lowest_hit();  // the lowest key 1..255 with a hit count, which is consumed; 0 for none
void reset_keys();      // every state and count cleared, as at program start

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

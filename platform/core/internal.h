// State shared between the core's own files (and the kit's tests). Not for game code.
#pragma once
#ifndef KIT_INTERNAL
#error "core/internal.h belongs to the kit; games include the headers in kit/"
#endif

namespace kit::detail {

// Keys (keys.cpp).
int take_lowest_hit();  // the lowest key 1..255 with a hit count, which is consumed; 0 for none
void reset_keys();      // every state, count and kept key cleared, as at program start

// Exit functions registered with add_exit_function, latest first; each runs once (app.cpp).
void run_exit_functions();
void reset_exit_functions();
// SIGTERM, SIGINT or SIGHUP received since the last call (caught once exit functions exist), or 0.
int take_end_signal();
void reset_app_title();  // back to the program's file name

// Drawing state (draw.cpp).
void allocate_back_buffer(int width, int height);  // black; 0 x 0 frees it
void reset_drawing();  // colour white, alpha 1, blend 2, clear colour black, scale 1, no buffer

void reset_window();  // no frame size, no close request (window.cpp)

}  // namespace kit::detail

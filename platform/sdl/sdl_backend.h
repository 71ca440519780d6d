// Helpers shared by the SDL backend's files.
#pragma once
#ifndef KIT_INTERNAL
#error "sdl/sdl_backend.h belongs to the kit"
#endif
#include <SDL2/SDL.h>

#include <bitset>
#include <cstdint>
#include <string>

namespace kit::detail {

int64_t monotonic_ns();
void sleep_until_ns(int64_t when);  // on monotonic_ns's clock, absolute
SDL_Window* sdl_window();           // nullptr before open_graphics

// SDL video on a real display (started when first needed); false when there is none, and then
// video_failure() says why. The stand-in drivers run only when named in SDL_VIDEODRIVER.
bool video_ready();
const std::string& video_failure();
// Starts SDL's video subsystem with the driver hinted; on Linux without the locale's compose table
// (video_start_x11.cpp), elsewhere as SDL does (video_start_windows.cpp).
bool init_video_subsystem();
// Once video runs on X (display_lost_x11.cpp): a lost connection ends the program through the
// kit's end, which then leaves SDL_Quit out, as it would speak to the dead connection; the
// game's window destroyed by another client ends it as the close box does, also without
// SDL_Quit. Other protocol errors run the exit functions before X's own answer. On Windows
// (session_end_windows.cpp) the end of the player's session (logoff, shutdown) runs the exit
// functions before Windows ends the process.
void watch_display();
bool display_lost();

// The present path (present_choice_sdl.cpp). start_gl_probe runs before this process connects to
// the display and, unless the player's hints decide, starts a child that connects with
// start_video and asks whether OpenGL runs on real hardware; prefer_renderer takes the choice.
void start_gl_probe(bool (*start_video)());
bool prefer_renderer();

// The window's picture (screen_sdl.cpp): the frame goes up before the pacing wait and is shown
// after it, scaled by a whole factor and centred when the window is larger than the frame.
bool screen_open(SDL_Window* window, int frame_width, int frame_height);
void screen_close();
void screen_upload(const uint32_t* pixels);
void screen_show();
void screen_changed();  // the window was resized or uncovered: the next frame repaints it all
const char* screen_path();

// Stops the sound device taking samples from the mixer, or lets it go on (audio_sdl.cpp).
void pause_sound_device(bool paused);

// Game controllers (gamepad_sdl.cpp): started with the window; gamepad_event hands a
// controller's event to the kit and says whether it was one.
void gamepads_start();
bool gamepad_event(const SDL_Event& event);

// Keys physically held as the X server sees them (held_keys_x11.cpp; empty under another video
// driver), or as Windows does (held_keys_windows.cpp).
std::bitset<256> keys_held_down(SDL_Window* window);

}  // namespace kit::detail

// Helpers shared by the SDL backend's files.
#pragma once
#ifndef KIT_INTERNAL
#error "sdl/sdl_backend.h belongs to the kit"
#endif
#include <SDL2/SDL.h>

#include <cstdint>
#include <string>

namespace kit::detail {

int64_t monotonic_ns();
void sleep_until_ns(int64_t when);  // on CLOCK_MONOTONIC, absolute
SDL_Window* sdl_window();           // nullptr before open_graphics

// SDL video on a real display (started when first needed); false when there is none, and then
// video_failure() says why. The stand-in drivers run only when named in SDL_VIDEODRIVER.
bool video_ready();
const std::string& video_failure();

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

}  // namespace kit::detail

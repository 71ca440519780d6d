// Helpers shared by the SDL backend's files.
#pragma once
#include <SDL2/SDL.h>

#include <cstdint>

namespace kit::detail {

int64_t monotonic_ns();
void sleep_until_ns(int64_t when);  // on CLOCK_MONOTONIC, absolute
bool video_ready();                 // SDL video started (starts it when needed)
SDL_Window* sdl_window();           // nullptr before open_graphics

}  // namespace kit::detail

// What the SDL backend's tests send it on SDL's stand-in video driver: window events, a read of
// the waiting events, and a virtual game controller.
#pragma once
#include <SDL2/SDL.h>

#include "backend.h"
#include "sdl/sdl_backend.h"

namespace sdl_test {

inline void push_window_event(Uint8 what) {
    SDL_Event event{};
    event.type = SDL_WINDOWEVENT;
    event.window.windowID = SDL_GetWindowID(kit::detail::sdl_window());
    event.window.event = what;
    SDL_PushEvent(&event);
}

// Reads the waiting events as a key test does (reads within 1 ms of the last are skipped).
inline void pump() {
    SDL_Delay(2);
    kit::backend::read_events();
}

// Plugs in a virtual pad of the common layout (every game-controller button and axis); its
// device index, or -1 with SDL_GetError() saying why.
inline int attach_virtual_pad() {
    SDL_VirtualJoystickDesc desc{};
    desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
    desc.naxes = SDL_CONTROLLER_AXIS_MAX;
    desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
    desc.button_mask = (1u << SDL_CONTROLLER_BUTTON_MAX) - 1;
    desc.axis_mask = (1u << SDL_CONTROLLER_AXIS_MAX) - 1;
    desc.name = "virtual pad";
    return SDL_JoystickAttachVirtualEx(&desc);
}

}  // namespace sdl_test

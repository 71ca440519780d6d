// Game controllers through SDL's game-controller API: every pad SDL knows a mapping for (its
// built-in database, plus any the player gives in SDL_GAMECONTROLLERCONFIG) is opened as it is
// plugged in, and its buttons, triggers and left stick go to the kit as pad events.
#include <SDL2/SDL.h>

#include <map>

#include "backend.h"
#include "kit/keys.h"
#include "sdl/sdl_backend.h"

namespace kit::detail {

namespace {

std::map<SDL_JoystickID, SDL_GameController*> pads;
double stick_x = 0, stick_y = 0;  // the left stick of the pad that moved it last
bool trigger_down[2] = {};

int pad_button(Uint8 button) {
    switch (button) {
        case SDL_CONTROLLER_BUTTON_A:
            return int(PadButton::A);
        case SDL_CONTROLLER_BUTTON_B:
            return int(PadButton::B);
        case SDL_CONTROLLER_BUTTON_X:
            return int(PadButton::X);
        case SDL_CONTROLLER_BUTTON_Y:
            return int(PadButton::Y);
        case SDL_CONTROLLER_BUTTON_BACK:
            return int(PadButton::Back);
        case SDL_CONTROLLER_BUTTON_START:
            return int(PadButton::Start);
        case SDL_CONTROLLER_BUTTON_LEFTSHOULDER:
            return int(PadButton::LeftShoulder);
        case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER:
            return int(PadButton::RightShoulder);
        case SDL_CONTROLLER_BUTTON_DPAD_UP:
            return int(PadButton::Up);
        case SDL_CONTROLLER_BUTTON_DPAD_DOWN:
            return int(PadButton::Down);
        case SDL_CONTROLLER_BUTTON_DPAD_LEFT:
            return int(PadButton::Left);
        case SDL_CONTROLLER_BUTTON_DPAD_RIGHT:
            return int(PadButton::Right);
        default:
            return -1;
    }
}

double part_of_full(Sint16 value) {
    return value < 0 ? value / 32768.0 : value / 32767.0;
}

void axis_moved(const SDL_ControllerAxisEvent& event) {
    switch (event.axis) {
        case SDL_CONTROLLER_AXIS_LEFTX:
            stick_x = part_of_full(event.value);
            pad_stick_event(stick_x, stick_y);
            break;
        case SDL_CONTROLLER_AXIS_LEFTY:
            stick_y = part_of_full(event.value);
            pad_stick_event(stick_x, stick_y);
            break;
        case SDL_CONTROLLER_AXIS_TRIGGERLEFT:
        case SDL_CONTROLLER_AXIS_TRIGGERRIGHT: {
            // A trigger is a button pressed past half way and released below a quarter.
            const int side = event.axis == SDL_CONTROLLER_AXIS_TRIGGERLEFT ? 0 : 1;
            const double pull = part_of_full(event.value);
            const bool down = trigger_down[side] ? pull > 0.25 : pull >= 0.5;
            if (down == trigger_down[side]) break;
            trigger_down[side] = down;
            pad_button_event(int(side == 0 ? PadButton::LeftTrigger : PadButton::RightTrigger),
                             down);
            break;
        }
        default:
            break;
    }
}

}  // namespace

void gamepads_start() {
    if (SDL_WasInit(SDL_INIT_GAMECONTROLLER)) return;
    // Pads present now are announced as added, like those plugged in later.
    SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER);
}

bool gamepad_event(const SDL_Event& event) {
    switch (event.type) {
        case SDL_CONTROLLERDEVICEADDED:
            if (SDL_GameController* pad = SDL_GameControllerOpen(event.cdevice.which))
                pads[SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(pad))] = pad;
            return true;
        case SDL_CONTROLLERDEVICEREMOVED:
            // SDL has released its buttons and centred its axes just before.
            if (auto it = pads.find(event.cdevice.which); it != pads.end()) {
                SDL_GameControllerClose(it->second);
                pads.erase(it);
            }
            return true;
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP:
            if (int button = pad_button(event.cbutton.button); button >= 0)
                pad_button_event(button, event.cbutton.state == SDL_PRESSED);
            return true;
        case SDL_CONTROLLERAXISMOTION:
            axis_moved(event.caxis);
            return true;
        default:
            return false;
    }
}

}  // namespace kit::detail

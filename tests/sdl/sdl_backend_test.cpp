// The SDL backend's own event handling on SDL's stand-in video driver: what the window manager,
// the keyboard and a game controller send becomes the kit's key states, waits and ends.
#include "sdl/sdl_backend.h"

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <thread>

#include "backend.h"
#include "core/internal.h"
#include "kit/app.h"
#include "kit/keys.h"
#include "kit/window.h"
#include "sdl/sdl_events.h"

namespace {

using namespace kit;
using Clock = std::chrono::steady_clock;
using sdl_test::pump;
using sdl_test::push_window_event;

// The player's compose file, set before the video starts (the start names another for itself).
const char* const kPlayersComposeFile = "/home/player/.XCompose";

void push_key(bool down, bool repeat = false) {
    SDL_Event event{};
    event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    event.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    event.key.repeat = repeat ? 1 : 0;
    event.key.keysym.sym = SDLK_RIGHT;
    event.key.keysym.scancode = SDL_SCANCODE_RIGHT;
    SDL_PushEvent(&event);
}

class SdlEvents : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        GTEST_FLAG_SET(death_test_style, "threadsafe");
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        // The stand-in driver's window never has the keyboard focus, and SDL drops a controller's
        // presses while no window of the program has it.
        SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
        setenv("XCOMPOSEFILE", kPlayersComposeFile, 1);
        detail::start_sound(true);
        open_graphics(64, 32);  // ends the program with a message when it cannot
    }
    // The sound device's thread mixes until the device closes: closed before the mixer goes
    // with the program's static objects.
    static void TearDownTestSuite() { detail::stop_sound(); }
    void SetUp() override {
        pump();
        detail::reset_keys();
    }
};

// The video's start leaves the environment as the player set it.
TEST_F(SdlEvents, ThePlayersComposeFileIsKeptThroughTheVideoStart) {
    ASSERT_NE(std::getenv("XCOMPOSEFILE"), nullptr);
    EXPECT_STREQ(std::getenv("XCOMPOSEFILE"), kPlayersComposeFile);
}

// A key event arriving as the focus changes must not leave a key held; an autorepeat is never
// a press.
TEST_F(SdlEvents, FocusChangesClearKeysAndRepeatsNeverPress) {
    for (Uint8 change : {SDL_WINDOWEVENT_FOCUS_LOST, SDL_WINDOWEVENT_FOCUS_GAINED}) {
        SCOPED_TRACE(change == SDL_WINDOWEVENT_FOCUS_LOST ? "lost" : "gained");
        push_key(true);
        pump();
        EXPECT_TRUE(key_down(KEY_RIGHT));
        push_window_event(change);
        push_key(true, true);
        pump();
        EXPECT_FALSE(key_down(KEY_RIGHT));
        EXPECT_EQ(key_hit(KEY_RIGHT), 0);
        push_key(false);
        push_key(true);
        pump();
        EXPECT_TRUE(key_down(KEY_RIGHT));
        EXPECT_EQ(key_hit(KEY_RIGHT), 1);
        push_key(false);
        pump();
    }
}

// The close box (a window event) or Alt+F4 (a quit when it is the last window) end the program
// through the normal end, exit functions first, minimised or not.
TEST_F(SdlEvents, CloseRequestsEndTheProgramThroughItsNormalEnd) {
    struct Case {
        const char* what;
        std::function<void()> close;
    } cases[] = {
        {"close box", [] { push_window_event(SDL_WINDOWEVENT_CLOSE); }},
        {"quit",
         [] {
             SDL_Event quit{};
             quit.type = SDL_QUIT;
             SDL_PushEvent(&quit);
         }},
        {"close box while minimised",
         [] {
             push_window_event(SDL_WINDOWEVENT_MINIMIZED);
             push_window_event(SDL_WINDOWEVENT_CLOSE);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EXIT(
            {
                add_exit_function([] { std::fputs("exit functions ran\n", stderr); });
                c.close();
                for (int i = 0; i < 10; ++i) present();
                std::fputs("still running\n", stderr);
                std::_Exit(3);
            },
            testing::ExitedWithCode(0), "exit functions ran");
    }
}

// Minimised, hidden by the window manager or without the focus, the game is held inside present()
// with its sound paused; it comes back with the keys cleared and a fresh frame schedule.
TEST_F(SdlEvents, AMinimisedHiddenOrUnfocusedGameWaitsInsidePresent) {
    const struct {
        const char* what;
        Uint8 away, back;
    } cases[] = {
        {"minimised", SDL_WINDOWEVENT_MINIMIZED, SDL_WINDOWEVENT_RESTORED},
        {"hidden", SDL_WINDOWEVENT_HIDDEN, SDL_WINDOWEVENT_SHOWN},
        {"focus lost", SDL_WINDOWEVENT_FOCUS_LOST, SDL_WINDOWEVENT_FOCUS_GAINED},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        present();
        push_key(true);
        push_window_event(c.away);
        SDL_AudioStatus sound_meanwhile = SDL_AUDIO_STOPPED;
        std::thread returner([&] {
            SDL_Delay(300);
            // The first device opened with SDL_OpenAudioDevice gets id 2 (1 is SDL's legacy one).
            sound_meanwhile = SDL_GetAudioDeviceStatus(2);
            push_window_event(c.back);
        });
        const auto start = Clock::now();
        present();
        const auto held = Clock::now() - start;
        returner.join();
        EXPECT_GE(held, std::chrono::milliseconds(300));
        EXPECT_EQ(sound_meanwhile, SDL_AUDIO_PAUSED);
        EXPECT_EQ(SDL_GetAudioDeviceStatus(2), SDL_AUDIO_PLAYING);
        EXPECT_FALSE(key_down(KEY_RIGHT));
        EXPECT_EQ(key_hit(KEY_RIGHT), 0);
        // A fresh schedule: the next frame waits for its slot (about 16 ms), with no catch-up.
        const auto next = Clock::now();
        present();
        EXPECT_GE(Clock::now() - next, std::chrono::milliseconds(10));
        push_key(false);
        pump();
    }
}

// A controller plugged in while the game runs plays through the game's mapping, with the
// stick's dead zone and the triggers as buttons; unplugged, it lets go of its keys.
TEST_F(SdlEvents, AVirtualControllerPlugsInAndPlaysAsKeys) {
    map_pad_button(PadButton::A, KEY_LCONTROL);
    map_pad_button(PadButton::Start, KEY_ENTER);
    map_pad_button(PadButton::RightTrigger, KEY_LSHIFT);
    map_pad_stick(KEY_LEFT, KEY_RIGHT, KEY_UP, KEY_DOWN);

    const int index = sdl_test::attach_virtual_pad();
    ASSERT_GE(index, 0) << SDL_GetError();
    SDL_Joystick* pad = SDL_JoystickOpen(index);
    ASSERT_NE(pad, nullptr) << SDL_GetError();
    pump();
    ASSERT_TRUE(SDL_IsGameController(index));

    const auto button = [&](SDL_GameControllerButton b, bool down) {
        SDL_JoystickSetVirtualButton(pad, b, down ? 1 : 0);
        pump();
    };
    const auto axis = [&](SDL_GameControllerAxis a, Sint16 value) {
        SDL_JoystickSetVirtualAxis(pad, a, value);
        pump();
    };
    button(SDL_CONTROLLER_BUTTON_A, true);
    EXPECT_TRUE(key_down(KEY_LCONTROL));
    EXPECT_EQ(key_hit(KEY_LCONTROL), 1);
    button(SDL_CONTROLLER_BUTTON_A, false);
    EXPECT_FALSE(key_down(KEY_LCONTROL));
    button(SDL_CONTROLLER_BUTTON_START, true);
    button(SDL_CONTROLLER_BUTTON_START, false);
    EXPECT_EQ(key_hit(KEY_ENTER), 1);
    button(SDL_CONTROLLER_BUTTON_B, true);  // not mapped
    EXPECT_EQ(detail::take_lowest_hit(), 0);

    axis(SDL_CONTROLLER_AXIS_LEFTX, 32767);
    EXPECT_TRUE(key_down(KEY_RIGHT));
    axis(SDL_CONTROLLER_AXIS_LEFTX, 13000);  // 40 %: on its way back, still held
    EXPECT_TRUE(key_down(KEY_RIGHT));
    axis(SDL_CONTROLLER_AXIS_LEFTX, 6000);  // inside the dead zone
    EXPECT_FALSE(key_down(KEY_RIGHT));
    axis(SDL_CONTROLLER_AXIS_LEFTY, -32768);
    EXPECT_TRUE(key_down(KEY_UP));
    axis(SDL_CONTROLLER_AXIS_LEFTY, 0);
    EXPECT_FALSE(key_down(KEY_UP));
    // A trigger axis of a virtual pad runs from -32768 (at rest) to 32767 (pulled).
    axis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 32767);
    EXPECT_TRUE(key_down(KEY_LSHIFT));
    axis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, -32768);
    EXPECT_FALSE(key_down(KEY_LSHIFT));

    button(SDL_CONTROLLER_BUTTON_A, true);
    EXPECT_TRUE(key_down(KEY_LCONTROL));
    SDL_JoystickDetachVirtual(index);
    pump();
    EXPECT_FALSE(key_down(KEY_LCONTROL));
    SDL_JoystickClose(pad);
}

}  // namespace

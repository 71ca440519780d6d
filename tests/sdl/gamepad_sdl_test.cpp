// A game controller through SDL's game-controller API, on SDL's stand-in video driver with a
// virtual pad: each button reaches the kit as the button it is, the triggers press past half way
// and let go below a quarter, and what is held through a focus return counts only once pressed
// anew.
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <thread>
#include <tuple>

#include "backend.h"
#include "core/internal.h"
#include "kit/keys.h"
#include "kit/window.h"
#include "sdl/sdl_backend.h"
#include "sdl/sdl_events.h"

namespace {

using namespace kit;
using sdl_test::pump;
using sdl_test::push_window_event;

// The keys down now, as one text ("" for none), so a failure shows what went where.
std::string keys_down() {
    std::string down;
    for (int code = 1; code <= 255; ++code)
        if (key_down(code)) down += (down.empty() ? "" : " ") + std::to_string(code);
    return down;
}

// A virtual pad of the common layout, plugged in for each test and unplugged after it.
class Pad : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        // The stand-in driver's window never has the keyboard focus, and SDL drops a controller's
        // presses while no window of the program has it.
        SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
        open_graphics(64, 32);  // ends the program with a message when it cannot
    }
    void SetUp() override {
        pump();
        detail::reset_keys();
        index_ = sdl_test::attach_virtual_pad();
        ASSERT_GE(index_, 0) << SDL_GetError();
        pad_ = SDL_GameControllerOpen(index_);
        ASSERT_NE(pad_, nullptr) << SDL_GetError();
        stick_ = SDL_GameControllerGetJoystick(pad_);
        // At rest a trigger is at its joystick axis's low end.
        for (auto trigger : {SDL_CONTROLLER_AXIS_TRIGGERLEFT, SDL_CONTROLLER_AXIS_TRIGGERRIGHT})
            SDL_JoystickSetVirtualAxis(stick_, trigger, -32768);
        pump();  // the kit opens the pad as it is announced
    }
    void TearDown() override {
        if (index_ >= 0) SDL_JoystickDetachVirtual(index_);
        pump();
        if (pad_) SDL_GameControllerClose(pad_);
    }

    void button(SDL_GameControllerButton b, bool down) {
        SDL_JoystickSetVirtualButton(stick_, b, down ? 1 : 0);
        pump();
    }
    void stick_x(Sint16 value) {
        SDL_JoystickSetVirtualAxis(stick_, SDL_CONTROLLER_AXIS_LEFTX, value);
        pump();
    }
    // Puts the trigger where the game controller reads `pull` (0 at rest to 32767 pulled); SDL
    // maps the joystick's full axis range onto that one.
    void trigger(SDL_GameControllerAxis which, int pull) {
        int value = pull * 2 - 32768;
        while (value > -32768 && int(float(value + 32768) / 65535.0f * 32767) > pull) --value;
        while (value < 32767 && int(float(value + 32768) / 65535.0f * 32767) < pull) ++value;
        SDL_JoystickSetVirtualAxis(stick_, which, Sint16(value));
        pump();
        ASSERT_EQ(SDL_GameControllerGetAxis(pad_, which), pull);
    }

    int index_ = -1;
    SDL_GameController* pad_ = nullptr;
    SDL_Joystick* stick_ = nullptr;
};

// Each button mapped to a key of its own: pressing one holds its key and no other.
TEST_F(Pad, EachButtonIsTheButtonItIs) {
    const struct {
        SDL_GameControllerButton sdl;
        PadButton kit;
    } buttons[] = {
        {SDL_CONTROLLER_BUTTON_A, PadButton::A},
        {SDL_CONTROLLER_BUTTON_B, PadButton::B},
        {SDL_CONTROLLER_BUTTON_X, PadButton::X},
        {SDL_CONTROLLER_BUTTON_Y, PadButton::Y},
        {SDL_CONTROLLER_BUTTON_BACK, PadButton::Back},
        {SDL_CONTROLLER_BUTTON_START, PadButton::Start},
        {SDL_CONTROLLER_BUTTON_LEFTSHOULDER, PadButton::LeftShoulder},
        {SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, PadButton::RightShoulder},
        {SDL_CONTROLLER_BUTTON_DPAD_UP, PadButton::Up},
        {SDL_CONTROLLER_BUTTON_DPAD_DOWN, PadButton::Down},
        {SDL_CONTROLLER_BUTTON_DPAD_LEFT, PadButton::Left},
        {SDL_CONTROLLER_BUTTON_DPAD_RIGHT, PadButton::Right},
    };
    const auto key_of = [](PadButton b) { return KEY_A + int(b); };
    for (int b = 0; b < PAD_BUTTONS; ++b) map_pad_button(PadButton(b), key_of(PadButton(b)));
    for (const auto& b : buttons) {
        SCOPED_TRACE(SDL_GameControllerGetStringForButton(b.sdl));
        button(b.sdl, true);
        EXPECT_EQ(keys_down(), std::to_string(key_of(b.kit)));
        EXPECT_EQ(key_hit(key_of(b.kit)), 1);
        button(b.sdl, false);
        EXPECT_EQ(keys_down(), "");
    }
    // The stick and the pad's other buttons hold nothing here.
    button(SDL_CONTROLLER_BUTTON_GUIDE, true);
    button(SDL_CONTROLLER_BUTTON_LEFTSTICK, true);
    EXPECT_EQ(keys_down(), "");
    EXPECT_EQ(detail::take_lowest_hit(), 0);
}

// A trigger is pressed once pulled past half way (16383.5 of 32767) and let go once back below a
// quarter (8191.75), each trigger on its own.
TEST_F(Pad, TriggersPressPastHalfWayAndLetGoBelowAQuarter) {
    map_pad_button(PadButton::LeftTrigger, KEY_LSHIFT);
    map_pad_button(PadButton::RightTrigger, KEY_RSHIFT);
    const struct {
        int pull;
        bool down;
    } steps[] = {
        {8192, false}, {16383, false}, {16384, true}, {32767, true}, {8192, true},
        {8191, false}, {16383, false}, {32767, true}, {0, false},
    };
    for (auto [which, key, other] :
         {std::tuple{SDL_CONTROLLER_AXIS_TRIGGERLEFT, KEY_LSHIFT, KEY_RSHIFT},
          std::tuple{SDL_CONTROLLER_AXIS_TRIGGERRIGHT, KEY_RSHIFT, KEY_LSHIFT}}) {
        SCOPED_TRACE(SDL_GameControllerGetStringForAxis(which));
        for (const auto& s : steps) {
            SCOPED_TRACE(s.pull);
            trigger(which, s.pull);
            EXPECT_EQ(key_down(key), s.down);
            EXPECT_FALSE(key_down(other));
        }
        EXPECT_EQ(key_hit(key), 2);
        EXPECT_EQ(key_hit(other), 0);
    }
}

// Held through the focus going and coming back, or through a minimised spell, a button, a
// trigger or the stick counts neither as held nor as a hit, even as it moves on; let go and
// pressed anew, it is both.
TEST_F(Pad, WhatIsHeldThroughAFocusReturnCountsOnlyOncePressedAnew) {
    map_pad_button(PadButton::A, KEY_LCONTROL);
    map_pad_button(PadButton::RightTrigger, KEY_LSHIFT);
    map_pad_stick(KEY_LEFT, KEY_RIGHT, 0, 0);
    const struct {
        const char* name;
        int key;
        std::function<void(bool)> press;
        std::function<void()> nudge;
    } inputs[] = {
        {"button", KEY_LCONTROL, [this](bool down) { button(SDL_CONTROLLER_BUTTON_A, down); },
         nullptr},
        {"trigger", KEY_LSHIFT,
         [this](bool down) { trigger(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, down ? 32767 : 0); },
         [this] { trigger(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 30000); }},
        {"stick", KEY_RIGHT, [this](bool down) { stick_x(down ? 32767 : 0); },
         [this] { stick_x(30000); }},
    };
    const struct {
        const char* name;
        Uint8 away, back;
    } returns[] = {
        {"focus", SDL_WINDOWEVENT_FOCUS_LOST, SDL_WINDOWEVENT_FOCUS_GAINED},
        {"minimised", SDL_WINDOWEVENT_MINIMIZED, SDL_WINDOWEVENT_RESTORED},
    };
    for (const auto& r : returns) {
        for (const auto& in : inputs) {
            SCOPED_TRACE(std::string(in.name) + " through " + r.name);
            in.press(true);
            EXPECT_TRUE(key_down(in.key));
            EXPECT_EQ(key_hit(in.key), 1);
            push_window_event(r.away);
            // A minimised game waits inside present() until it is restored.
            std::thread returner([&] {
                SDL_Delay(50);
                push_window_event(r.back);
            });
            present();
            returner.join();
            pump();
            if (in.nudge) in.nudge();
            EXPECT_FALSE(key_down(in.key));
            EXPECT_EQ(key_hit(in.key), 0);
            in.press(false);
            in.press(true);
            EXPECT_TRUE(key_down(in.key));
            EXPECT_EQ(key_hit(in.key), 1);
            in.press(false);
            EXPECT_FALSE(key_down(in.key));
        }
    }
}

}  // namespace

// Key hit counts and held states, and the mapping of SDL keys to virtual-key numbers.
#include "kit/keys.h"

#include <SDL2/SDL_keyboard.h>
#include <gtest/gtest.h>

#include <bitset>

#include "backend.h"
#include "core/internal.h"
#include "sdl/keymap.h"

namespace {

using namespace kit;

class Keys : public ::testing::Test {
  protected:
    void SetUp() override { detail::reset_keys(); }
};

TEST_F(Keys, HitCountsPressesSinceTheLastTestOfThatKey) {
    detail::key_event(KEY_SPACE, true);
    detail::key_event(KEY_SPACE, false);
    detail::key_event(KEY_SPACE, true);  // a press and release between two tests still counts
    EXPECT_EQ(key_hit(KEY_ENTER), 0);
    EXPECT_EQ(key_hit(KEY_SPACE), 2);
    EXPECT_EQ(key_hit(KEY_SPACE), 0);  // consumed
    EXPECT_TRUE(key_down(KEY_SPACE));  // the hit test leaves the held state alone
    detail::key_event(KEY_SPACE, false);
    EXPECT_FALSE(key_down(KEY_SPACE));
}

TEST_F(Keys, RepeatedPressWhileDownAddsNothing) {
    detail::key_event(KEY_LEFT, true);
    detail::key_event(KEY_LEFT, true);
    detail::key_event(KEY_LEFT, true);
    EXPECT_EQ(key_hit(KEY_LEFT), 1);
}

TEST_F(Keys, FocusChangeAndFlushClearEverything) {
    for (auto clear : {+[] { detail::keys_focus_changed(); }, +[] { flush_keys(); }}) {
        detail::key_event(KEY_LCONTROL, true);
        detail::key_event(KEY_P, true);
        detail::key_event(KEY_P, false);
        clear();
        EXPECT_EQ(key_hit(KEY_LCONTROL), 0);
        EXPECT_EQ(key_hit(KEY_P), 0);
        EXPECT_FALSE(key_down(KEY_LCONTROL));
        // A key still physically held after the clear counts again once pressed anew.
        detail::key_event(KEY_LCONTROL, false);
        detail::key_event(KEY_LCONTROL, true);
        EXPECT_EQ(key_hit(KEY_LCONTROL), 1);
        detail::key_event(KEY_LCONTROL, false);
    }
}

TEST_F(Keys, CodesOutsideOneTo255AreIgnored) {
    for (int code : {0, -1, 256, 1000}) {
        detail::key_event(code, true);
        EXPECT_EQ(key_hit(code), 0);
        EXPECT_FALSE(key_down(code));
    }
    EXPECT_EQ(detail::take_lowest_hit(), 0);
}

TEST_F(Keys, LowestHitIsTakenFirst) {
    detail::key_event(KEY_SPACE, true);
    detail::key_event(KEY_ENTER, true);
    detail::key_event(255, true);
    EXPECT_EQ(detail::take_lowest_hit(), KEY_ENTER);
    EXPECT_EQ(detail::take_lowest_hit(), KEY_SPACE);
    EXPECT_EQ(detail::take_lowest_hit(), 255);
    EXPECT_EQ(detail::take_lowest_hit(), 0);
}

// The window's keys (F10, F11, Alt+Enter, the kit's F-keys) and the desktop's (Alt, Alt+Tab, the
// Windows and menu keys, PrtScn, media and volume keys): from press to release, no key test, hit
// count or wait-for-key of the game sees them.
TEST_F(Keys, WindowAndDesktopKeysNeverReachTheGame) {
    using detail::WindowKey;
    struct Case {
        const char* name;
        int alt;  // 0: none
        int key;
        WindowKey command;
    } cases[] = {
        {"F11", 0, KEY_F11, WindowKey::Fullscreen},
        {"F10", 0, KEY_F10, WindowKey::NextSize},
        {"left Alt+Enter", KEY_LALT, KEY_ENTER, WindowKey::Fullscreen},
        {"right Alt+Enter", KEY_RALT, KEY_ENTER, WindowKey::Fullscreen},
        {"F6", 0, KEY_F1 + 5, WindowKey::Calm},
        {"F7", 0, KEY_F1 + 6, WindowKey::Quieter},
        {"F8", 0, KEY_F1 + 7, WindowKey::Louder},
        {"F9", 0, KEY_F1 + 8, WindowKey::Mute},
        {"F12", 0, KEY_F1 + 11, WindowKey::Screenshot},
        {"left Alt", 0, KEY_LALT, WindowKey::None},
        {"right Alt", 0, KEY_RALT, WindowKey::None},
        {"left Alt+Tab", KEY_LALT, KEY_TAB, WindowKey::None},
        {"right Alt+Tab", KEY_RALT, KEY_TAB, WindowKey::None},
        {"left Windows", 0, 91, WindowKey::None},
        {"right Windows", 0, 92, WindowKey::None},
        {"menu", 0, 93, WindowKey::None},
        {"PrtScn", 0, 44, WindowKey::None},
        {"browser back", 0, 166, WindowKey::None},
        {"mute", 0, 173, WindowKey::None},
        {"volume down", 0, 174, WindowKey::None},
        {"volume up", 0, 175, WindowKey::None},
        {"play/pause", 0, 179, WindowKey::None},
        {"launch app 2", 0, 183, WindowKey::None},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        detail::reset_keys();
        if (c.alt) {
            EXPECT_EQ(detail::key_event(c.alt, true), WindowKey::None);
        }
        EXPECT_EQ(detail::key_event(c.key, true), c.command);
        EXPECT_EQ(detail::key_event(c.key, true),
                  WindowKey::None);                  // reported twice: no second toggle
        if (c.alt) detail::key_event(c.alt, false);  // Alt let go first: the key is still kept
        EXPECT_FALSE(key_down(c.key));
        EXPECT_EQ(detail::key_event(c.key, false), WindowKey::None);
        EXPECT_EQ(key_hit(c.key), 0);
        if (c.alt) {
            EXPECT_FALSE(key_down(c.alt));
            EXPECT_EQ(key_hit(c.alt), 0);
        }
        EXPECT_EQ(detail::take_lowest_hit(), 0);
        // The next plain press is the game's again.
        EXPECT_EQ(detail::key_event(KEY_ENTER, true), WindowKey::None);
        EXPECT_EQ(key_hit(KEY_ENTER), 1);
    }
}

// Every key a game reads, and the keys next to the kept ones, stay the game's; Tab is kept only
// while Alt is down.
TEST_F(Keys, TheGamesKeysStayTheirs) {
    const int keys[] = {KEY_ENTER,    KEY_ESCAPE,   KEY_SPACE, KEY_LEFT, KEY_UP,
                        KEY_RIGHT,    KEY_DOWN,     KEY_P,     KEY_W,    KEY_LSHIFT,
                        KEY_LCONTROL, KEY_RCONTROL, KEY_TAB,   KEY_F1,   KEY_F1 + 4,
                        KEY_F1 + 12,  KEY_INSERT,   95,        184,      KEY_RSHIFT};
    for (int key : keys) {
        SCOPED_TRACE(key);
        detail::reset_keys();
        EXPECT_EQ(detail::key_event(key, true), detail::WindowKey::None);
        EXPECT_TRUE(key_down(key));
        EXPECT_EQ(detail::take_lowest_hit(), key);
    }
    // Alt held through a focus return still makes Tab and Enter the desktop's and the window's.
    detail::reset_keys();
    std::bitset<256> down;
    down[KEY_LALT] = true;
    detail::keys_focus_changed(down);
    EXPECT_EQ(detail::key_event(KEY_TAB, true), detail::WindowKey::None);
    EXPECT_EQ(detail::key_event(KEY_ENTER, true), detail::WindowKey::Fullscreen);
    EXPECT_EQ(detail::take_lowest_hit(), 0);
}

// A key held while the window regains the focus is reported again as a press by the window
// system; it must neither count as hit nor as held until it is released and pressed anew.
TEST_F(Keys, KeysHeldThroughAFocusReturnCountOnlyWhenPressedAgain) {
    detail::key_event(KEY_LCONTROL, true);
    detail::key_event(KEY_LEFT, true);
    EXPECT_EQ(key_hit(KEY_LCONTROL), 1);
    detail::keys_focus_changed();  // lost
    std::bitset<256> down;
    down[KEY_LCONTROL] = down[KEY_LEFT] = true;
    detail::keys_focus_changed(down);  // back, both still held
    detail::key_event(KEY_LCONTROL, true);
    detail::key_event(KEY_LEFT, true);
    detail::key_event(KEY_SPACE, true);  // pressed after the return: counts
    EXPECT_EQ(key_hit(KEY_LCONTROL), 0);
    EXPECT_FALSE(key_down(KEY_LCONTROL));
    EXPECT_FALSE(key_down(KEY_LEFT));
    EXPECT_EQ(detail::take_lowest_hit(), KEY_SPACE);
    flush_keys();  // a flush does not make the held key fresh either
    detail::key_event(KEY_LCONTROL, true);
    EXPECT_EQ(key_hit(KEY_LCONTROL), 0);
    detail::key_event(KEY_LCONTROL, false);
    detail::key_event(KEY_LCONTROL, true);
    EXPECT_EQ(key_hit(KEY_LCONTROL), 1);
    EXPECT_TRUE(key_down(KEY_LCONTROL));
    EXPECT_FALSE(key_down(KEY_LEFT));
}

// Game controllers, through the mapping a game declares.

TEST_F(Keys, PadButtonsActAsTheirKeys) {
    map_pad_button(PadButton::A, KEY_LCONTROL);
    map_pad_button(PadButton::Right, KEY_RIGHT);
    map_pad_stick(KEY_LEFT, KEY_RIGHT, 0, 0);           // the D-pad and the stick share Right
    detail::pad_button_event(int(PadButton::B), true);  // not mapped
    detail::pad_button_event(int(PadButton::A), true);
    detail::pad_button_event(int(PadButton::A), false);
    detail::pad_button_event(int(PadButton::A), true);
    EXPECT_EQ(key_hit(KEY_LCONTROL), 2);
    EXPECT_TRUE(key_down(KEY_LCONTROL));
    EXPECT_EQ(detail::take_lowest_hit(), 0);  // B hit nothing

    // A key held by two inputs stays down until both let go, and counts one press.
    detail::pad_button_event(int(PadButton::Right), true);
    detail::pad_stick_event(1, 0);
    detail::pad_button_event(int(PadButton::Right), false);
    EXPECT_TRUE(key_down(KEY_RIGHT));
    detail::pad_stick_event(0, 0);
    EXPECT_FALSE(key_down(KEY_RIGHT));
    EXPECT_EQ(key_hit(KEY_RIGHT), 1);

    // Held through a focus return, a button counts only once pressed again, as a key does.
    detail::keys_focus_changed();
    detail::keys_focus_changed();
    detail::pad_button_event(int(PadButton::A), true);  // the pad reports it again
    EXPECT_FALSE(key_down(KEY_LCONTROL));
    detail::pad_button_event(int(PadButton::A), false);
    detail::pad_button_event(int(PadButton::A), true);
    EXPECT_TRUE(key_down(KEY_LCONTROL));
    EXPECT_EQ(key_hit(KEY_LCONTROL), 1);
}

// The stick presses a direction from half way and lets it go only within the dead zone.
TEST_F(Keys, StickDirectionsHaveADeadZoneAndDoNotFlicker) {
    map_pad_stick(KEY_LEFT, KEY_RIGHT, KEY_UP, KEY_DOWN);
    struct Step {
        double x, y;
        bool left, right, up, down;
    } steps[] = {
        {0.30, 0.0, false, false, false, false},  // drift within the dead zone
        {0.49, 0.0, false, false, false, false}, {0.50, 0.0, false, true, false, false},
        {0.40, 0.0, false, true, false, false},  // back towards the middle: still held
        {0.30, 0.0, false, false, false, false}, {0.45, -0.7, false, false, true, false},
        {-0.9, 0.6, true, false, false, true},   {0.0, 0.0, false, false, false, false},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(testing::Message() << s.x << ", " << s.y);
        detail::pad_stick_event(s.x, s.y);
        EXPECT_EQ(key_down(KEY_LEFT), s.left);
        EXPECT_EQ(key_down(KEY_RIGHT), s.right);
        EXPECT_EQ(key_down(KEY_UP), s.up);
        EXPECT_EQ(key_down(KEY_DOWN), s.down);
    }
    EXPECT_EQ(key_hit(KEY_RIGHT), 1);
}

TEST(KeyMap, SdlKeysGiveWindowsVirtualKeys) {
    struct Case {
        SDL_Keycode sym;
        SDL_Scancode scancode;
        int key;
    };
    const Case cases[] = {
        {SDLK_RETURN, SDL_SCANCODE_RETURN, KEY_ENTER},
        {SDLK_KP_ENTER, SDL_SCANCODE_KP_ENTER, KEY_ENTER},
        {SDLK_ESCAPE, SDL_SCANCODE_ESCAPE, KEY_ESCAPE},
        {SDLK_SPACE, SDL_SCANCODE_SPACE, KEY_SPACE},
        {SDLK_LEFT, SDL_SCANCODE_LEFT, KEY_LEFT},
        {SDLK_UP, SDL_SCANCODE_UP, KEY_UP},
        {SDLK_RIGHT, SDL_SCANCODE_RIGHT, KEY_RIGHT},
        {SDLK_DOWN, SDL_SCANCODE_DOWN, KEY_DOWN},
        {SDLK_p, SDL_SCANCODE_P, KEY_P},
        {SDLK_w, SDL_SCANCODE_W, KEY_W},
        {SDLK_a, SDL_SCANCODE_A, KEY_A},
        {SDLK_z, SDL_SCANCODE_Z, KEY_Z},
        {SDLK_y, SDL_SCANCODE_Z, KEY_A + ('Y' - 'A')},  // a German layout: the letter printed wins
        {SDLK_0, SDL_SCANCODE_0, KEY_0},
        {SDLK_9, SDL_SCANCODE_9, KEY_0 + 9},
        {SDLK_AMPERSAND, SDL_SCANCODE_1, KEY_0 + 1},  // a French layout's digit row
        {SDLK_F1, SDL_SCANCODE_F1, KEY_F1},
        {SDLK_F12, SDL_SCANCODE_F12, KEY_F1 + 11},
        {SDLK_LSHIFT, SDL_SCANCODE_LSHIFT, KEY_LSHIFT},
        {SDLK_RSHIFT, SDL_SCANCODE_RSHIFT, KEY_RSHIFT},
        {SDLK_LCTRL, SDL_SCANCODE_LCTRL, KEY_LCONTROL},
        {SDLK_RCTRL, SDL_SCANCODE_RCTRL, KEY_RCONTROL},
        {SDLK_LALT, SDL_SCANCODE_LALT, KEY_LALT},
        {SDLK_RALT, SDL_SCANCODE_RALT, KEY_RALT},
        {SDLK_KP_5, SDL_SCANCODE_KP_5, 101},
        {SDLK_BACKSPACE, SDL_SCANCODE_BACKSPACE, KEY_BACKSPACE},
        {SDLK_COMMA, SDL_SCANCODE_COMMA, 188},
        {SDLK_LGUI, SDL_SCANCODE_LGUI, 91},
        {SDLK_RGUI, SDL_SCANCODE_RGUI, 92},
        {SDLK_APPLICATION, SDL_SCANCODE_APPLICATION, 93},
        {SDLK_PRINTSCREEN, SDL_SCANCODE_PRINTSCREEN, 44},
        {SDLK_VOLUMEUP, SDL_SCANCODE_VOLUMEUP, 175},
        {SDLK_AUDIOPLAY, SDL_SCANCODE_AUDIOPLAY, 179},
        {SDLK_UNKNOWN, SDL_SCANCODE_UNKNOWN, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(detail::virtual_key(c.sym, c.scancode), c.key) << SDL_GetScancodeName(c.scancode);
}

}  // namespace

// Helpers shared by the web backend's files. The backend runs the game's blocking loops in a
// page: every wait (present, wait_for_events, delay) sleeps through Asyncify, which hands the
// browser its turn, and key, focus and sound callbacks run in those turns.
#pragma once
#ifndef KIT_INTERNAL
#error "web/web_backend.h belongs to the kit"
#endif
#include <string>

namespace kit::detail {

// The page's millisecond clock (performance.now), as a double.
double web_now();

// Sleeps ms milliseconds (0: one turn of the browser) and moves a silent sound device on.
void web_sleep(int ms);

// Key and focus events (keys_web.cpp): listened to from the start of the program.
void web_listen_for_keys();
// The page's window lost the focus (a blur) and has not had it back (a focus, a key or a touch).
// A page that never had the focus is not away.
bool web_page_away();
// A key's virtual-key number from a KeyboardEvent's code (its place on the keyboard), key (what
// the layout prints on it) and keyCode; 0 for keys the kit does not know.
int web_virtual_key(const std::string& code, const std::string& key, unsigned long key_code,
                    unsigned long location);

// Game controllers (gamepad_web.cpp): read at every present and key wait.
void web_poll_gamepads();

// The sound device (audio_web.cpp). Browsers let a page make sound only after a gesture: Web
// Audio starts at the first key press; until then the mixer is moved on silently with the clock.
void web_sound_gesture();
void web_sound_keep_time();
void web_sound_pause(bool paused);  // while the page is hidden: no sound, and the mixer waits

// Saves (storage_web.cpp): the saved folder follows the browser's localStorage and IndexedDB
// from the start. False when the page may keep nothing. The wait: until the saves begun have
// reached the disk (at the program's end).
bool web_mount_saves();
void web_wait_for_saves();

}  // namespace kit::detail

// State shared between the core's own files (and the kit's tests). Not for game code.
#pragma once
#ifndef KIT_INTERNAL
#error "core/internal.h belongs to the kit; games include the headers in kit/"
#endif
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace kit::detail {

// Keys (keys.cpp).
int take_lowest_hit();  // the lowest key 1..255 with a hit count, which is consumed; 0 for none
// A recorded change of what the game sees (key 0: every key cleared), as a replay plays it.
void apply_key_change(int code, bool down);
void reset_keys();      // every state, count and kept key cleared, as at program start

// Exit functions registered with add_exit_function, latest first; each runs once (app.cpp).
void run_exit_functions();
// Runs them without ending and keeps them for the end: what they save is saved now, for a
// platform that may drop the program without a word (a browser discarding a hidden page).
void run_exit_functions_keeping_them();
bool channel_calls_held();  // true while they run so: channel calls change nothing (audio.cpp)
// Ends the program through the normal end when request_end asked for it (app.cpp); called after
// each present and while waiting for a key.
void end_if_requested();

// Drawing state (draw.cpp).
// Room for count pixels in pixels, its memory made ready to write at one go where the system
// can: a window-sized buffer taken page by page at its first writes costs more than writing it.
void reserve_pixels(std::vector<uint32_t>& pixels, size_t count);
void allocate_back_buffer(int width, int height);  // black; 0 x 0 frees it
// True, with the clear colour, when cls() has not yet filled the whole buffer (its top rows may
// hold the colour already); the caller then writes every pixel itself, as over that colour.
bool take_pending_clear(uint32_t* colour);
int alpha_to_byte(double alpha);  // as set_alpha stores it: clamped to 0..1, times 255, cut
void reset_drawing();             // colour white, alpha 1, blend 2, clear colour black, no buffer

// Comfort commands (comfort.cpp). The frame to hand the backend: pixels itself, or while a
// note shows a copy of it with the note drawn in, so the game's own buffer never holds it.
const uint32_t* frame_with_note(const uint32_t* pixels, int width, int height);
// The player's settings file: volume=0..100 in steps of 10, sound=on|off, calm=on|off, a line
// each. parse_settings takes what text sets into *settings and every other line into *others
// (kept as it is); false, with settings at the defaults and the cause in *why, when the text is
// odd (a known line with a value it cannot have, or more than 4 KiB).
struct ComfortSettings {
    int volume = 10;  // in tenths
    bool muted = false;
    bool calm = false;
};
bool parse_settings(const std::string& text, ComfortSettings* settings,
                    std::vector<std::string>* others, std::string* why);
std::string format_settings(const ComfortSettings& settings,
                            const std::vector<std::string>& others);
const std::string& shown_note();  // the note's text while it shows, else ""
bool note_showing();              // a note is still to be presented
void show_kit_note(const std::string& text, int frames);  // a note of the kit's, for frames presents
// Presents the picture as it stands with the note, while a game waits for a key (window.cpp).
void present_waiting_note();
void reset_comfort();  // full volume, sound on, calm mode off, no note

void reset_window();  // no frame size, no close request, the default title (window.cpp)

}  // namespace kit::detail

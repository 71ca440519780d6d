// The contract between the kit's core and its backends.
//
// The core (core/) draws, decodes, mixes and keeps every state the games see; a backend gives it
// a window, a clock, events and a sound device. sdl/ is the one players run, headless/ the one
// tests, benchmarks and tools run. A new backend implements every function in kit::backend below,
// and nothing else, plus the program's entry:
//   - make the program's own folder the working directory,
//   - call kit::detail::start_sound(true) (false: silent),
//   - call game_main(), then kit::end_program().
// A build has one backend for its programs (the kit target points at it); tests link headless/.
#pragma once
#ifndef KIT_INTERNAL
#error "backend.h belongs to the kit; games include the headers in kit/"
#endif
#include <bitset>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "kit/audio.h"
#include "kit/stream.h"

namespace kit {

enum class AudioCall { Play, Stop, Pause, Resume, Pan };

// --- What each backend provides -----------------------------------------------------------------

namespace backend {

// Window and frames.
std::string open_window(int width, int height, const std::string& title);  // "" or why it failed
void set_window_title(const std::string& title);         // the caption follows set_app_title
void set_window_icon(const uint32_t* pixels, int size);  // size x size, 0xAARRGGBB
// Shows the frame at once, sleeps until the next slot of the 16, 17, 17 ms schedule, then reads
// the waiting events, so that the next frame is drawn from input read just before it.
void present_frame(const uint32_t* pixels, int width, int height);
void read_events();      // hands waiting key, focus and close events to the kit (below)
bool wait_for_events();  // sleeps until events may have come, reads them; false: none ever will

// Clock.
int millisecs();     // milliseconds, 32 bits, wrapping
void delay(int ms);  // sleeps

// Sound device: it takes its samples from detail::mix_sound on its own schedule.
bool open_sound(int* rate, int* channels);  // the device's format; false: the game plays silent
void close_sound();
void lock_sound(bool locked);  // around every change the game's thread makes to the mixer
void sound_called(AudioCall call, const std::string& sound, Channel channel, double pan);
std::optional<Pcm> resample(const Pcm& pcm, int rate, int channels);  // to the device's format
// Converts a sound to the device's format a piece at a time, to exactly the samples resample
// gives for the whole: put its samples in pieces of any size, finish after the last, and take
// what is ready after each; the whole comes to the sound's length at the device's rate.
class Converter {
  public:
    virtual ~Converter() = default;
    virtual bool put(const int16_t* samples, size_t count) = 0;  // false: conversion failed
    virtual bool finish() = 0;                                   // after the last put
    virtual size_t ready() const = 0;                            // samples take can give now
    virtual bool take(int16_t* out, size_t count) = 0;           // count up to ready()
    // True when it gives nothing out until it has taken in a large piece (a second or so),
    // which is then too long a wait for the sound device's thread.
    virtual bool in_bursts() const = 0;
};
// Nothing when this backend cannot convert piecewise; a sound then is converted whole.
std::unique_ptr<Converter> open_converter(int from_rate, int from_channels, int rate, int channels);

// Memory: makes bytes at data ready to be written at one go (a window-sized pixel buffer taken a
// page at a time at its first writes costs more than writing it), where the system can; else
// nothing.
void prepare_memory(void* data, size_t bytes);

// A game's replay was kept at path (kit/replay.h), the last one played: a page offers to share
// it; a desktop has nothing more to do.
void replay_kept(const std::string& path);

// The program.
std::string program_name();  // the executable's file name, the caption until set_app_title
// From now on a request from outside to end the program (kill, Ctrl+C, the terminal closing)
// goes to detail::request_end instead of ending it at once. Called once exit functions exist.
void catch_end_requests();
void show_message(const std::string& text);  // stderr, and a message box where there is a display
[[noreturn]] void exit_program(int code);    // exit functions have run, the sound is closed

// Files, with the system's own calls (posix/files_posix.cpp).
// path opened for reading as a regular file (kit/stream.h): never a pipe or device; at most
// max_read_size bytes, or of any size when only its first `start` bytes are wanted (start >= 0,
// and *size is then at most start). nullptr, with the cause in *why, for anything else.
std::FILE* open_regular_file(const std::string& path, int64_t start, int64_t* size, FileError* why);
bool save_file_whole(const std::string& path, const std::string& bytes);  // kit/kept_files.h
std::string shown_path(const std::string& path);  // kit/stream.h: the system's own separators
bool update_file_locked(const std::string& path, const std::function<bool()>& update);
// The path of the file name that program keeps between runs (kit/kept_files.h); both are plain
// file names.
std::string kept_file_path(const std::string& name, const std::string& program);
// Writes a screenshot, width x height pixels 0xAARRGGBB at 1x, as a PNG in the player's pictures
// folder, in a folder of program's own, named by the date and time; *where says where it went
// (a path; in a page, the downloads). False, with the cause in *why, when it cannot be written.
bool save_screenshot(const uint32_t* pixels, int width, int height, const std::string& program,
                     std::string* where, std::string* why);
// The player's settings file of program in the player's configuration folder, the folders on
// the way made; "" (and a line on stderr) when no such folder can be made.
std::string settings_file_path(const std::string& program);

}  // namespace backend

// --- What the kit gives a backend ---------------------------------------------------------------

namespace detail {

// F10, F11, Alt+Enter and the kit's own keys (F6 Calm, F7 Quieter, F8 Louder, F9 Mute, F12
// Screenshot) belong to the window: key_event keeps them (and their release) from the game and
// returns what they ask for; the backend carries out Fullscreen and NextSize and hands the others
// to run_comfort_key. The desktop's keys (Alt, Alt+Tab, the Windows and menu keys, PrtScn, the
// media and volume keys) are kept too, and return None.
enum class WindowKey { None, Fullscreen, NextSize, Calm, Quieter, Louder, Mute, Screenshot };
// A press (auto-repeats filtered out before) or release of a virtual key 1..255.
WindowKey key_event(int code, bool down);
// Focus lost or regained: every state and count cleared; keys in down_now (still held as the
// focus returns) count as neither hit nor held until released and pressed again.
void keys_focus_changed(const std::bitset<256>& down_now = {});
// A game controller's button (a kit::PadButton) went down or up, or its left stick moved (x and
// y from -1 to 1, y down): each becomes key_event calls through the game's mapping.
void pad_button_event(int button, bool down);
void pad_stick_event(double x, double y);
void request_close();  // the close box or Alt+F4: recorded, and the program ends as request_end(0)
// Ends the program through end_program at the next present or key wait, with exit_code (0 for
// kill and hang-up, 130 for Ctrl+C). Only stores a number, so a signal handler may call it.
void request_end(int exit_code);
// Ends the program at once where the backend cannot go on (its window system is gone): cause
// goes to stderr in one line, then the exit functions run, the sound closes and exit_program(1).
[[noreturn]] void end_at_once(const std::string& cause);
bool end_requested();  // request_end was called and the end is still to come

void start_sound(bool want_device);  // opens the device through open_sound when wanted
void stop_sound();                   // closes it (end_program and stop_with_message do this)
void mix_sound(int16_t* out, size_t frames);  // the device's next frames, interleaved
void skip_sound(size_t frames);  // moves every channel on without output (a virtual clock)

// Calm, Quieter, Louder, Mute and Screenshot (core/comfort.cpp): each changes the kit's setting
// (kept in the program's settings file) and shows a short note over the picture; false for
// the other keys, which the backend carries out itself.
bool run_comfort_key(WindowKey key);
// The file name of a screenshot of program taken at when (local time), the count-th of that
// second from 2 on: gridsiege-2027-01-04-071502.png, gridsiege-2027-01-04-071502-2.png.
std::string screenshot_name(const std::string& program, const std::tm& when, int count);
// Takes the settings from the program's settings file (settings_file_path) and from now on
// saves every change to it; the backends players run call it before game_main.
void keep_comfort_settings();

void reset_kit();  // every state as at program start, for a backend that runs many games

}  // namespace detail

}  // namespace kit

// Helpers shared by the SDL backend's files.
#pragma once
#ifndef KIT_INTERNAL
#error "sdl/sdl_backend.h belongs to the kit"
#endif
#include <SDL2/SDL.h>

#include <bitset>
#include <cstdint>
#include <string>

namespace kit::detail {

int64_t monotonic_ns();
void sleep_until_ns(int64_t when);  // on monotonic_ns's clock, absolute
SDL_Window* sdl_window();           // nullptr before open_graphics

// SDL video on a real display (started when first needed); false when there is none, and then
// video_failure() says why. The stand-in drivers run only when named in SDL_VIDEODRIVER.
bool video_ready();
const std::string& video_failure();
// Connects this process to the display (video_sdl.cpp); false, with the cause in video_failure(),
// when none is reached. video_ready() starts video through it, once.
bool start_video();
// Starts SDL's video subsystem with the driver hinted; on Linux without the locale's compose table
// (video_start_x11.cpp), elsewhere as SDL does (video_start_windows.cpp).
bool init_video_subsystem();
// The scale the player set for a display, in percent (100 when unscaled or unknown): Windows'
// monitor DPI over 96 (display_scale_windows.cpp); always 100 on X (display_scale_x11.cpp).
int display_scale_percent(int display);
// Gives the window the program's own icon where the system has one (window_icon_windows.cpp:
// the icon resource); false, and the kit's picture is used, where not (window_icon_x11.cpp).
bool own_window_icon(SDL_Window* window);
// Once video runs on X (display_lost_x11.cpp): a lost connection ends the program through the
// kit's end, which then leaves SDL_Quit out, as it would speak to the dead connection; the
// game's window destroyed by another client ends it as the close box does, also without
// SDL_Quit. Other protocol errors run the exit functions before X's own answer. On Windows
// (display_lost_windows.cpp) the end of the player's session (logoff, shutdown) runs the exit
// functions before Windows ends the process.
void watch_display();
bool display_lost();

// The present path. What decides it (present_choice_sdl.cpp): the player's hints, then whether
// the display can draw OpenGL on a GPU and the name of the OpenGL renderer seen there.
struct PresentFacts {
    const char* framebuffer_hint = nullptr;    // SDL_FRAMEBUFFER_ACCELERATION
    const char* render_driver_hint = nullptr;  // SDL_RENDER_DRIVER
    bool gpu_display = false;                  // the display may draw OpenGL on a GPU
    const char* gl_renderer = nullptr;         // GL_RENDERER there; nullptr or "" without OpenGL
};
PresentFacts hinted_facts();  // the hints as SDL has them, nothing else known
// Whether the hints decide, and then which way (renderer true, window surface false).
bool path_asked(const PresentFacts& facts, bool* renderer);
bool renderer_chosen(const PresentFacts& facts);
// GL_RENDERER of a hidden window's OpenGL context, with video started; "" without OpenGL.
std::string gl_renderer_name();

// Gathering the facts (present_choice_x11.cpp, present_choice_windows.cpp). start_gl_probe runs
// before this process connects to the display and, unless the player's hints decide, starts the
// probe: this program run afresh, which connects, asks OpenGL who draws and answers with the
// name. prefer_renderer takes the choice. The kit's main() first hands its arguments to
// answer_gl_probe_if_asked, which ends a run as the probe once it has answered; a program with a
// main() of its own (the SDL glue's tests) has no probe, and presents through the window surface
// unless the hints say otherwise.
void start_gl_probe();
bool prefer_renderer();
void answer_gl_probe_if_asked(int argc, char** argv);
// The probe alone, whatever the hints and the display say: spawn_gl_probe starts it (false when
// it cannot); gl_probe_answer waits for its answer (at most 10 s, then ends it) and reaps it.
bool spawn_gl_probe();
std::string gl_probe_answer();

// The window's picture (screen_sdl.cpp): the frame goes up before the pacing wait and is shown
// after it, scaled by a whole factor and centred when the window is larger than the frame.
bool screen_open(SDL_Window* window, int frame_width, int frame_height);
void screen_close();
void screen_upload(const uint32_t* pixels);
void screen_show();
void screen_changed();  // the window was resized or uncovered: the next frame repaints it all
const char* screen_path();

// Stops the sound device taking samples from the mixer, or lets it go on (audio_sdl.cpp).
void pause_sound_device(bool paused);
// The system's side of opening the sound device (audio_linux.cpp, audio_windows.cpp): while
// hold_driver_messages(true) is in force, the sound driver's messages are kept, not printed, and
// driver_said() is the last of them ("" when none); sound_hardware_present() says whether the
// machine has sound hardware a player would expect to hear.
void hold_driver_messages(bool hold);
const char* driver_said();
bool sound_hardware_present();

// Makes FOLDER, a UTF-8 path, the working directory (enter_folder_posix.cpp,
// enter_folder_windows.cpp).
bool enter_folder(const std::string& folder);

// Game controllers (gamepad_sdl.cpp): started with the window; gamepad_event hands a
// controller's event to the kit and says whether it was one.
void gamepads_start();
bool gamepad_event(const SDL_Event& event);

// Keys physically held as the X server sees them (held_keys_x11.cpp; empty under another video
// driver), or as Windows does (held_keys_windows.cpp).
std::bitset<256> keys_held_down(SDL_Window* window);

}  // namespace kit::detail

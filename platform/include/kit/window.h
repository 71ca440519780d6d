// The window and the frame: open it, hand finished frames to it, pace them to 60 a second.
#pragma once
#include <string>

namespace kit {

void set_app_title(const std::string& title);  // window caption; default: the program's name
// The window's icon is the program's own where its build renders one in (tools/icons:
// add_app_icon); the games' are made from their art, as their desktop icons are.
const std::string& app_title();

// Opens a centred window whose drawing area is width x height (each 1..16384, else false), and
// allocates the back buffer; a window that cannot be opened ends the program with a message.
// The window manager may make it larger (maximised, tiled, fullscreen), never smaller: the
// picture is then scaled by the largest whole factor that fits, centred on black. depth, hz and
// flags are accepted and ignored: the window is always a window (F11 makes it fullscreen),
// present() is always paced to 16, 17, 17 ms slots (60 a second).
bool open_graphics(int width, int height, int depth = 0, int hz = 60, int flags = 0);

void present();  // hands the back buffer to the window, then waits for the next slot
// The close box or Alt+F4 was used. The program then ends at the next present or key wait,
// through end_program (exit functions included), so a game needs no check of its own.
bool close_requested();
int graphics_width();  // width of the back buffer, 0 before open_graphics
int graphics_height();

}  // namespace kit

// The window, frames, ending and the clock, in terms of the backend's calls.
#include "kit/window.h"

#include <signal.h>

#include "backend.h"
#include "core/internal.h"
#include "kit/app.h"
#include "kit/clock.h"
#include "kit/draw.h"
#include "kit/keys.h"
#include "kit/random.h"

namespace kit {

namespace {

int width = 0, height = 0;
bool close_request = false;

// A signal asked the program to end: it ends as Escape would end it, exit functions included.
// Ctrl+C keeps the shell's code for an interrupted program.
void end_if_signalled() {
    int sig = detail::take_end_signal();
    if (sig == 0) return;
    detail::run_exit_functions();
    detail::stop_sound();
    backend::exit_program(sig == SIGINT ? 128 + SIGINT : 0);
}

}  // namespace

bool open_graphics(int w, int h, int /*depth*/, int /*hz*/, int /*flags*/) {
    if (w <= 0 || h <= 0 || w > 16384 || h > 16384) return false;
    // Without a window the game would run unseen (or, unpaced, spin): it ends here instead.
    std::string why = backend::open_window(w, h, app_title());
    if (!why.empty()) stop_with_message(app_title() + ": no window could be opened: " + why);
    width = w;
    height = h;
    detail::allocate_back_buffer(w, h);
    return true;
}

void present() {
    backend::present_frame(back_buffer(), width, height);
    end_if_signalled();
}

bool close_requested() {
    backend::read_events();
    return close_request;
}

int graphics_width() {
    return width;
}
int graphics_height() {
    return height;
}

int wait_key() {
    flush_keys();
    while (true) {
        if (int code = detail::take_lowest_hit()) return code;
        if (!backend::wait_for_events()) return 0;
        end_if_signalled();
    }
}

int millisecs() {
    return backend::millisecs();
}

void delay(int ms) {
    backend::delay(ms);
}

void end_program() {
    detail::run_exit_functions();
    detail::stop_sound();
    backend::exit_program(0);
}

void stop_with_message(const std::string& text) {
    backend::show_message(text);
    detail::stop_sound();
    backend::exit_program(1);
}

namespace detail {

void request_close() {
    close_request = true;
}

void reset_window() {
    width = height = 0;
    close_request = false;
}

void reset_kit() {
    seed_random(0);
    reset_keys();
    reset_drawing();
    reset_exit_functions();
    reset_app_title();
    reset_window();
}

}  // namespace detail

}  // namespace kit

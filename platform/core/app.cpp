// Exit functions and the application title.
#include "kit/app.h"

#include <errno.h>
#include <signal.h>

#include <functional>
#include <string>
#include <vector>

#include "backend.h"
#include "core/internal.h"
#include "kit/window.h"

namespace kit {

namespace {

std::vector<std::function<void()>> exit_functions;
std::string title;
bool title_set = false;
volatile sig_atomic_t pending_signal = 0;

// Not used where there are no signals to catch (in a web page).
[[maybe_unused]] void note_signal(int sig) {
    pending_signal = sig;
}

// A program with exit functions has something to do before it ends (a highscore to save), so a
// request to end it (kill, Ctrl+C, the terminal closing, logging out) is noted and carried out
// at the next frame through the normal end. Without exit functions the default stands: it ends
// at once.
void catch_end_signals() {
#ifndef __EMSCRIPTEN__
    struct sigaction action {};
    action.sa_handler = note_signal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int sig : {SIGTERM, SIGINT, SIGHUP}) sigaction(sig, &action, nullptr);
#endif
}

// The program's file name, from the kernel's record of the running executable.
std::string program_name() {
    return program_invocation_short_name ? program_invocation_short_name : "";
}

}  // namespace

void add_exit_function(std::function<void()> fn) {
    if (!fn) return;
    if (exit_functions.empty()) catch_end_signals();
    exit_functions.push_back(std::move(fn));
}

void set_app_title(const std::string& new_title) {
    title = new_title;
    title_set = true;
    backend::set_window_title(title);
}

const std::string& app_title() {
    if (!title_set) {
        title = program_name();
        title_set = true;
    }
    return title;
}

namespace detail {

void run_exit_functions() {
    // Each is taken off the list before it runs, so one that ends the program again cannot loop.
    while (!exit_functions.empty()) {
        std::function<void()> fn = std::move(exit_functions.back());
        exit_functions.pop_back();
        fn();
    }
}

void reset_exit_functions() {
    exit_functions.clear();
    pending_signal = 0;
}

int take_end_signal() {
    int sig = pending_signal;
    pending_signal = 0;
    return sig;
}

void reset_app_title() {
    title.clear();
    title_set = false;
}

}  // namespace detail

}  // namespace kit

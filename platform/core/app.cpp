// Program end: exit functions, the normal end, the end with a message, and ends asked for from
// outside the program.
#include "kit/app.h"

#include <csignal>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "backend.h"
#include "core/internal.h"
#include "core/replay.h"
#include "kit/random.h"

namespace kit {

namespace {

std::vector<std::function<void()>> exit_functions;
// The exit code of an end asked for from outside, plus one; 0 while none is pending. A signal
// handler writes it, so it is a plain sig_atomic_t.
volatile std::sig_atomic_t pending_end = 0;
bool channels_held = false;  // while the exit functions run with the game going on after

}  // namespace

void add_exit_function(std::function<void()> fn) {
    if (!fn) return;
    // A program with exit functions has something to do before it ends (a highscore to save),
    // so a request to end it is carried out at the next frame through the normal end. Without
    // exit functions the platform's default stands: it ends at once.
    if (exit_functions.empty()) backend::catch_end_requests();
    exit_functions.push_back(std::move(fn));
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

void run_exit_functions() {
    replay_program_ending();
    // Each is taken off the list before it runs, so one that ends the program again cannot loop.
    while (!exit_functions.empty()) {
        std::function<void()> fn = std::move(exit_functions.back());
        exit_functions.pop_back();
        fn();
    }
}

void run_exit_functions_keeping_them() {
    // A copy: one that adds or ends nothing still runs from the list at the real end. They run
    // for what they save and the game goes on, so what they do to channels (Glyphraid stops its
    // music) is left undone.
    const std::vector<std::function<void()>> kept = exit_functions;
    channels_held = true;
    for (auto fn = kept.rbegin(); fn != kept.rend(); ++fn) (*fn)();
    channels_held = false;
}

bool channel_calls_held() {
    return channels_held;
}

void request_end(int exit_code) {
    pending_end = exit_code + 1;
}

void end_at_once(const std::string& cause) {
    // Not show_message: a message box would need the window system that is gone.
    std::fprintf(stderr, "%s\n", cause.c_str());
    run_exit_functions();
    stop_sound();
    backend::exit_program(1);
}

bool end_requested() {
    return pending_end != 0;
}

void end_if_requested() {
    const int pending = pending_end;
    if (pending == 0) return;
    pending_end = 0;
    run_exit_functions();
    stop_sound();
    backend::exit_program(pending - 1);
}

void reset_kit() {
    seed_random(0);
    reset_keys();
    reset_drawing();
    exit_functions.clear();
    pending_end = 0;
    reset_window();
    reset_comfort();
    reset_replay();
}

}  // namespace detail

}  // namespace kit

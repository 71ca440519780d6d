// The program on a POSIX system: its name, and the signals that ask it to end. Shared by the
// SDL and headless backends.
#include <errno.h>
#include <signal.h>

#include <string>

#include "backend.h"

namespace kit::backend {

namespace {

// Ctrl+C keeps the shell's code for an interrupted program; kill and hang-up end it normally.
void note_end_signal(int sig) {
    detail::request_end(sig == SIGINT ? 128 + SIGINT : 0);
}

}  // namespace

std::string program_name() {
    return program_invocation_short_name ? program_invocation_short_name : "";
}

void catch_end_requests() {
    struct sigaction action {};
    action.sa_handler = note_end_signal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int sig : {SIGTERM, SIGINT, SIGHUP}) sigaction(sig, &action, nullptr);
}

}  // namespace kit::backend

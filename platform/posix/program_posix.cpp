// The program on a POSIX system: its name, the signals that ask it to end, and the one that
// would end it for a file grown too large. Shared by the SDL and headless backends.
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

// A write past the file-size limit (ulimit -f) would end the program at once, past its exit
// functions and with a temporary file left behind: ignored, it is a write that fails with
// EFBIG, and the save says so. Set up as the program is loaded, before anything is written
// (SDL's first log line included); an ignored signal stays so in a program started from it.
const bool file_size_signal_ignored = [] {
    struct sigaction action {};
    action.sa_handler = SIG_IGN;
    sigemptyset(&action.sa_mask);
    return sigaction(SIGXFSZ, &action, nullptr) == 0;
}();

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

// The facts of the present path on Linux. Asking OpenGL who draws loads its driver, and a CPU
// driver such as llvmpipe brings some 60 MB of code that would then stay in the game for its
// whole life; so a short-lived probe asks, before this process connects to the display, while the
// game goes on starting, and only the renderer's name comes back. The probe is this program run
// afresh with an option of the kit's own: a child forked from this process would inherit the
// locks of the threads already running (the sound's), and one held at the fork would stay held in
// it for ever. On an X display that offers no direct rendering (Xvfb, VNC, a remote display)
// OpenGL cannot run on a GPU of this machine, and the answer is known without asking.
#include <dlfcn.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>

#include "sdl/sdl_backend.h"

extern char** environ;

namespace kit::detail {

namespace {

constexpr const char* kProbeOption = "--kit-present-probe";
constexpr int kAnswerFd = 3;            // where the probe writes the renderer's name
constexpr int kProbeWaitMs = 10000;     // a probe that has not answered by then counts as no
constexpr size_t kLongestAnswer = 255;  // a renderer's name is some 60 characters

// The connection that asked the X display, kept until SDL has its own: an X server with no
// other client resets itself when the last one leaves, and refuses connections meanwhile.
void* asked_display = nullptr;
int (*close_asked_display)(void*) = nullptr;

bool main_answers = false;  // the kit's main() runs, and answers a run as the probe
bool gpu_display = false;   // what the display said as the probe started
pid_t probe = -1;           // the probe until its answer is read
int probe_answer = -1;      // the read end of its pipe

// False when the X display SDL would use offers none of the extensions through which OpenGL
// draws on a GPU of this machine (DRI3, DRI2, or NVIDIA's own); true when it does, or when there
// is no X display to ask (another video driver), where only OpenGL itself can answer. Asks
// through the X library SDL loads in any case.
bool display_may_have_gpu() {
    const char* driver = SDL_GetHint(SDL_HINT_VIDEODRIVER);
    const char* display = SDL_getenv("DISPLAY");
    if ((driver && *driver && std::strcmp(driver, "x11") != 0) || !display || !*display)
        return true;
    void* x11 = dlopen("libX11.so.6", RTLD_LAZY | RTLD_LOCAL);
    if (!x11) return true;
    using Open = void* (*)(const char*);
    using Query = int (*)(void*, const char*, int*, int*, int*);
    auto open = reinterpret_cast<Open>(dlsym(x11, "XOpenDisplay"));
    auto query = reinterpret_cast<Query>(dlsym(x11, "XQueryExtension"));
    close_asked_display = reinterpret_cast<int (*)(void*)>(dlsym(x11, "XCloseDisplay"));
    if (open && query && close_asked_display) asked_display = open(nullptr);
    if (!asked_display) return true;  // the game's own start says what is wrong with the display
    bool direct = false;
    for (const char* name : {"DRI3", "DRI2", "NV-GLX"}) {
        int opcode, event, error;
        direct = direct || query(asked_display, name, &opcode, &event, &error);
    }
    return direct;  // the library stays loaded: SDL loads it next
}

int64_t now_ms() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return int64_t{now.tv_sec} * 1000 + now.tv_nsec / 1000000;
}

}  // namespace

void answer_gl_probe_if_asked(int argc, char** argv) {
    main_answers = true;
    if (argc != 2 || std::strcmp(argv[1], kProbeOption) != 0) return;
    // Only into the pipe the game gave it: run by hand, the probe writes nowhere else.
    struct stat answer_to {};
    if (fstat(kAnswerFd, &answer_to) != 0 || !S_ISFIFO(answer_to.st_mode)) _exit(1);
    std::string name = start_video() ? gl_renderer_name() : "";
    name.resize(std::min(name.size(), kLongestAnswer));
    (void)!write(kAnswerFd, name.data(), name.size());
    _exit(0);  // nothing the program registered for its end runs
}

bool spawn_gl_probe() {
    if (probe >= 0) return true;
    if (!main_answers) return false;
    int ends[2];
    if (pipe2(ends, O_CLOEXEC) != 0) return false;
    if (ends[1] == kAnswerFd) {  // kept apart from the number it takes in the probe
        const int moved = fcntl(ends[1], F_DUPFD_CLOEXEC, kAnswerFd + 1);
        close(ends[1]);
        ends[1] = moved;
    }
    if (ends[1] < 0) {
        close(ends[0]);
        return false;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The write end goes to kAnswerFd in the probe alone (dup2 clears close-on-exec there).
    posix_spawn_file_actions_adddup2(&actions, ends[1], kAnswerFd);
    char name[] = "present-probe";
    char* args[] = {name, const_cast<char*>(kProbeOption), nullptr};
    // The program itself, by the kernel's own link: nothing from outside names what runs.
    const int failed = posix_spawn(&probe, "/proc/self/exe", &actions, nullptr, args, environ);
    posix_spawn_file_actions_destroy(&actions);
    close(ends[1]);
    if (failed != 0) {
        probe = -1;
        close(ends[0]);
        return false;
    }
    probe_answer = ends[0];
    return true;
}

std::string gl_probe_answer() {
    if (probe < 0) return "";
    std::string answer;
    char part[kLongestAnswer + 1];
    const int64_t deadline = now_ms() + kProbeWaitMs;
    bool ended = false;  // the probe closed its end: the answer is whole
    while (!ended && answer.size() <= kLongestAnswer) {
        const int64_t left = deadline - now_ms();
        if (left <= 0) break;
        pollfd wait_for{probe_answer, POLLIN, 0};
        const int ready = poll(&wait_for, 1, static_cast<int>(left));
        if (ready < 0 && errno == EINTR) continue;
        if (ready <= 0) break;
        const ssize_t got = read(probe_answer, part, sizeof part);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) {
            ended = got == 0;
            break;
        }
        answer.append(part, static_cast<size_t>(got));
    }
    if (!ended) {
        answer.clear();
        kill(probe, SIGKILL);
    }
    close(probe_answer);
    while (waitpid(probe, nullptr, 0) < 0 && errno == EINTR) {
    }
    probe = -1;
    return answer.size() <= kLongestAnswer ? answer : "";
}

void start_gl_probe() {
    bool renderer;
    if (probe >= 0 || path_asked(hinted_facts(), &renderer)) return;
    gpu_display = display_may_have_gpu();
    if (gpu_display) spawn_gl_probe();
}

bool prefer_renderer() {
    if (asked_display) close_asked_display(asked_display);
    asked_display = nullptr;
    PresentFacts facts = hinted_facts();
    facts.gpu_display = gpu_display;
    const std::string name = gl_probe_answer();  // also when a hint came after the probe started
    facts.gl_renderer = name.c_str();
    return renderer_chosen(facts);
}

}  // namespace kit::detail

// Which way frames reach the window (see screen_sdl.cpp): the window surface unless OpenGL runs
// on real hardware, or as the player asks through SDL's hints. Asking OpenGL who draws loads its
// driver, and a CPU driver such as llvmpipe brings some 60 MB of code that would then stay in the
// game for its whole life; so a short-lived child process asks, before this process connects to
// the display, while the game goes on starting, and only its answer comes back. On an X display
// that offers no direct rendering (Xvfb, VNC, a remote display) OpenGL cannot run on a GPU of this
// machine, and the answer is known without asking. Windows always takes the renderer: every
// Windows has a Direct3D driver, on the GPU or its own rasteriser.
#ifndef _WIN32
#include <dlfcn.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <cerrno>
#include <cstring>

#include "sdl/sdl_backend.h"

namespace kit::detail {

namespace {

bool asked_for_surface(const char* value) {
    return std::strcmp(value, "0") == 0 || SDL_strcasecmp(value, "false") == 0 ||
           SDL_strcasecmp(value, "software") == 0;
}

// The player's choice through SDL's hints; false when there is none.
bool path_asked(bool* renderer) {
    if (const char* asked = SDL_GetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION); asked && *asked) {
        *renderer = !asked_for_surface(asked);
        return true;
    }
    if (const char* asked = SDL_GetHint(SDL_HINT_RENDER_DRIVER); asked && *asked) {
        *renderer = true;
        return true;
    }
    return false;
}

}  // namespace

#ifdef _WIN32

void start_gl_probe(bool (*)()) {}

bool prefer_renderer() {
    bool renderer;
    return path_asked(&renderer) ? renderer : true;
}

#else

namespace {

constexpr int kProbeWaitMs = 10000;  // a child that has not answered by then counts as no

// The connection that asked the X display, kept until SDL has its own: an X server with no
// other client resets itself when the last one leaves, and refuses connections meanwhile.
void* asked_display = nullptr;
int (*close_asked_display)(void*) = nullptr;

pid_t probe = -1;       // the asking child until its answer is read
int probe_answer = -1;  // the read end of its pipe

bool software_gl(const char* name) {
    for (const char* word : {"llvmpipe", "softpipe", "swrast", "software"})
        if (SDL_strcasestr(name, word)) return true;
    return false;
}

// Asks a hidden window's OpenGL context who draws it; false without OpenGL or on a CPU renderer.
bool hardware_gl() {
    SDL_Window* window = SDL_CreateWindow("", 0, 0, 1, 1, SDL_WINDOW_HIDDEN | SDL_WINDOW_OPENGL);
    if (!window) return false;
    bool hardware = false;
    if (SDL_GLContext context = SDL_GL_CreateContext(window)) {
        using GetString = const unsigned char* (*)(unsigned);
        auto get_string = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
        const unsigned kRendererName = 0x1F01;  // GL_RENDERER
        const char* name =
            get_string ? reinterpret_cast<const char*>(get_string(kRendererName)) : nullptr;
        hardware = name && !software_gl(name);
        SDL_GL_DeleteContext(context);
    }
    SDL_DestroyWindow(window);
    return hardware;
}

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

// The child's answer: '1' hardware OpenGL, anything else (or nothing in time) no.
bool read_probe_answer() {
    if (probe < 0) return false;
    char answer = 0;
    pollfd wait_for{probe_answer, POLLIN, 0};
    int ready;
    do ready = poll(&wait_for, 1, kProbeWaitMs);
    while (ready < 0 && errno == EINTR);
    if (ready <= 0 || read(probe_answer, &answer, 1) != 1) {
        answer = 0;
        kill(probe, SIGKILL);
    }
    close(probe_answer);
    while (waitpid(probe, nullptr, 0) < 0 && errno == EINTR) {
    }
    probe = -1;
    return answer == '1';
}

}  // namespace

void start_gl_probe(bool (*start_video)()) {
    bool renderer;
    if (probe >= 0 || path_asked(&renderer) || !display_may_have_gpu()) return;
    int ends[2];
    if (pipe2(ends, O_CLOEXEC) != 0) return;
    probe = fork();
    if (probe == 0) {
        // The child: its own connection to the display, one question, and out without running
        // anything the game registered for its end.
        close(ends[0]);
        const char answer = start_video() && hardware_gl() ? '1' : '0';
        (void)!write(ends[1], &answer, 1);
        _exit(0);
    }
    close(ends[1]);
    if (probe < 0) {
        close(ends[0]);
        return;
    }
    probe_answer = ends[0];
}

bool prefer_renderer() {
    if (asked_display) close_asked_display(asked_display);
    asked_display = nullptr;
    bool renderer;
    if (path_asked(&renderer)) {
        if (probe >= 0) read_probe_answer();  // the hint came after the child started
        return renderer;
    }
    return read_probe_answer();
}

#endif

}  // namespace kit::detail

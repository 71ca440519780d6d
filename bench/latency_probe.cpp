// How long a key takes to show in a program's real window, as a player would feel it. Each program
// runs alone on a private Xvfb; the probe presses an arrow key there through XTest and reads a
// strip of the window through XShm every 0.4 ms until the key's effect shows. The programs take
// their presses in turn, one each per round, and only the one being pressed runs (the others are
// stopped), so they are measured side by side under the same load.
//
//   latency_probe [-n PRESSES] NAME,KIND,PROGRAM ...
//
// KIND says what the key does in that program and where to look:
//   loop       bench/latency_loop: a white square while an arrow is held
//   gridsiege  the first sign is the dust line beside the gun, the body is the gun itself
//   glyphraid  the first sign is the ship's exhaust flame, the body is the ship itself
// For each program, the time from the press to the first changed pixel of the first sign and of
// the body: min, median, p95 and max, in ms and in frames of 1/60 s. With LATENCY_PROBE_DUMP=PREFIX
// a press that finds no still strip to start from writes the strip to PREFIX-NAME.ppm.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/ipc.h>
#include <sys/shm.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

extern char** environ;

namespace {

double now_ms() {
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
}

void sleep_ms(double ms) {
    if (ms <= 0) return;
    timespec ts{time_t(ms / 1000), long(std::fmod(ms, 1000.0) * 1e6)};
    nanosleep(&ts, nullptr);
}

struct Rect {
    int x = 0, y = 0, w = 0, h = 0;
};

enum class Kind { Loop, Gridsiege, Glyphraid };

struct Program {
    std::string name;
    Kind kind = Kind::Loop;
    std::string path;
    pid_t xvfb = 0, pid = 0;
    Display* display = nullptr;
    Window window = 0;
    XImage* image = nullptr;
    XShmSegmentInfo shm{};
    Rect strip;                       // the part of the window read, in window pixels
    std::vector<double> first, body;  // ms from the press
    int missed = 0, skipped = 0, misses_in_a_row = 0;
    int x_min = 0, x_max = 0;  // the gun's or ship's columns of pixels, in the strip
    std::string display_name;  // its X server's, ":N"
    std::string log;           // the program's stderr
    bool gone = false;         // its window went away: it ended
};

bool x_failed = false;  // an X request failed since the flag was cleared

int note_x_error(Display*, XErrorEvent*) {
    x_failed = true;
    return 0;
}

// The end of a program's stderr, to say why it ended.
void show_log_tail(const Program& p) {
    std::FILE* f = std::fopen(p.log.c_str(), "rb");
    if (!f) return;
    std::string text;
    char buffer[4096];
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, f)) > 0;) text.append(buffer, n);
    std::fclose(f);
    if (text.size() > 600) text.erase(0, text.size() - 600);
    std::fprintf(stderr, "%s\n", text.c_str());
}

[[noreturn]] void fail(const std::string& why) {
    std::fprintf(stderr, "latency_probe: %s\n", why.c_str());
    std::exit(1);
}

pid_t spawn(const std::vector<std::string>& args, char** env, posix_spawn_file_actions_t* files) {
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawnp(&pid, argv[0], files, nullptr, argv.data(), env) != 0)
        fail("cannot start " + args[0]);
    return pid;
}

// A private X server; its display number comes back through -displayfd.
void start_xvfb(Program& p) {
    int fds[2];
    if (pipe(fds) != 0) fail("no pipe");
    posix_spawn_file_actions_t quiet;
    posix_spawn_file_actions_init(&quiet);
    posix_spawn_file_actions_addopen(&quiet, 2, "/dev/null", O_WRONLY, 0);
    p.xvfb = spawn({"Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0", "1280x1024x24",
                    "-nolisten", "tcp", "-noreset"},
                   environ, &quiet);
    posix_spawn_file_actions_destroy(&quiet);
    close(fds[1]);
    std::string number;
    char c;
    while (read(fds[0], &c, 1) == 1 && c != '\n') number += c;
    close(fds[0]);
    if (number.empty()) fail("Xvfb gave no display");
    std::string name = ":" + number;
    p.display = XOpenDisplay(name.c_str());
    if (!p.display) fail("cannot open display " + name);
    int event_base, error_base, major, minor;
    Bool pixmaps;
    if (!XTestQueryExtension(p.display, &event_base, &error_base, &major, &minor) ||
        !XShmQueryVersion(p.display, &major, &minor, &pixmaps))
        fail("Xvfb lacks XTEST or MIT-SHM");
    p.display_name = name;
}

void start_program(Program& p, const std::string& data_home) {
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
        std::string v = *e;
        for (const char* drop : {"DISPLAY=", "WAYLAND_DISPLAY=", "SDL_VIDEODRIVER=",
                                 "SDL_AUDIODRIVER=", "SDL_DISKAUDIOFILE=", "XDG_DATA_HOME="})
            if (v.rfind(drop, 0) == 0) v.clear();
        if (!v.empty()) env.push_back(v);
    }
    env.push_back("DISPLAY=" + p.display_name);
    env.push_back("SDL_AUDIODRIVER=disk");
    env.push_back("SDL_DISKAUDIOFILE=/dev/null");
    env.push_back("XDG_DATA_HOME=" + data_home);  // Glyphraid's best score stays out of the build
    std::vector<char*> envp;
    for (std::string& v : env) envp.push_back(v.data());
    envp.push_back(nullptr);
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_addopen(&files, 1, "/dev/null", O_WRONLY, 0);
    p.log = data_home + "/" + p.name + ".log";
    posix_spawn_file_actions_addopen(&files, 2, p.log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    p.pid = spawn({p.path}, envp.data(), &files);
    posix_spawn_file_actions_destroy(&files);
}

// The program's window: the one mapped top-level window of its size on its own server.
void find_window(Program& p) {
    for (double end = now_ms() + 20000; now_ms() < end; sleep_ms(50)) {
        Window root, parent, *children = nullptr;
        unsigned count = 0;
        if (!XQueryTree(p.display, DefaultRootWindow(p.display), &root, &parent, &children, &count))
            continue;
        for (unsigned i = 0; i < count && !p.window; ++i) {
            XWindowAttributes a;
            if (XGetWindowAttributes(p.display, children[i], &a) && a.map_state == IsViewable &&
                a.width >= 640 && a.height >= 512)
                p.window = children[i];
        }
        if (children) XFree(children);
        if (p.window) break;
    }
    if (!p.window) fail(p.name + " opened no window");
    XSetInputFocus(p.display, p.window, RevertToParent, CurrentTime);
    XSync(p.display, False);
}

void open_strip(Program& p) {
    switch (p.kind) {
        case Kind::Loop:
            p.strip = {270, 206, 100, 100};
            break;
        case Kind::Gridsiege:
            p.strip = {0, 440, 640, 60};  // the gun's two rows of art, and its tread below them
            break;
        case Kind::Glyphraid:
            p.strip = {160, 460, 680, 120};  // the ship's rows at the start, and its flames
            break;
    }
    int screen = DefaultScreen(p.display);
    p.image = XShmCreateImage(p.display, DefaultVisual(p.display, screen),
                              DefaultDepth(p.display, screen), ZPixmap, nullptr, &p.shm, p.strip.w,
                              p.strip.h);
    if (!p.image || p.image->bits_per_pixel != 32) fail("no 32-bit shared image");
    p.shm.shmid = shmget(IPC_PRIVATE, p.image->bytes_per_line * p.image->height, IPC_CREAT | 0600);
    p.shm.shmaddr = p.image->data = static_cast<char*>(shmat(p.shm.shmid, nullptr, 0));
    p.shm.readOnly = False;
    if (p.shm.shmaddr == reinterpret_cast<char*>(-1) || !XShmAttach(p.display, &p.shm))
        fail("no shared memory for the image");
    XSync(p.display, False);
    shmctl(p.shm.shmid, IPC_RMID, nullptr);  // gone once both sides let go
}

using Pixels = std::vector<uint32_t>;

Pixels grab(Program& p) {
    x_failed = false;
    XShmGetImage(p.display, p.window, p.image, p.strip.x, p.strip.y, AllPlanes);  // waits
    if (x_failed) p.gone = true;
    Pixels out(size_t(p.strip.w) * size_t(p.strip.h));
    for (int y = 0; y < p.strip.h; ++y)
        std::memcpy(&out[size_t(y) * p.strip.w], p.image->data + y * p.image->bytes_per_line,
                    size_t(p.strip.w) * 4);
    return out;
}

// The strip as a PPM picture, to see what the probe saw.
void dump(const Program& p, const Pixels& px, const std::string& path) {
    std::FILE* f = std::fopen((path + "-" + p.name + ".ppm").c_str(), "wb");
    if (!f) return;
    std::fprintf(f, "P6 %d %d 255\n", p.strip.w, p.strip.h);
    for (uint32_t c : px) {
        unsigned char rgb[3] = {uint8_t(c >> 16), uint8_t(c >> 8), uint8_t(c)};
        std::fwrite(rgb, 1, 3, f);
    }
    std::fclose(f);
}

int brightest(uint32_t c) {
    return std::max({int(c >> 16 & 255), int(c >> 8 & 255), int(c & 255)});
}

bool differs(uint32_t a, uint32_t b) {
    for (int shift : {0, 8, 16})
        if (std::abs(int(a >> shift & 255) - int(b >> shift & 255)) > 48) return true;
    return false;
}

// Pixels of rect (strip coordinates, clipped) that differ between a and b.
int changed(const Program& p, const Pixels& a, const Pixels& b, Rect r) {
    int x0 = std::max(r.x, 0), x1 = std::min(r.x + r.w, p.strip.w);
    int y0 = std::max(r.y, 0), y1 = std::min(r.y + r.h, p.strip.h);
    int n = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
            n += differs(a[size_t(y) * p.strip.w + x], b[size_t(y) * p.strip.w + x]);
    return n;
}

// The gun's or the ship's columns: the widest run of columns with at least `dense` lit pixels in
// rows y0..y1 of the strip, gaps of up to `gap` pixels bridged. False when none is 60 wide.
bool find_body(Program& p, const Pixels& px, int y0, int y1, int dense, int gap) {
    int best_len = 0, run_start = -1, last_lit = -100;
    for (int x = 0; x < p.strip.w; ++x) {
        int lit = 0;
        for (int y = y0; y < y1; ++y) lit += brightest(px[size_t(y) * p.strip.w + x]) > 100;
        if (lit < dense) continue;
        if (x - last_lit > gap) run_start = x;
        last_lit = x;
        if (x - run_start + 1 > best_len) {
            best_len = x - run_start + 1;
            p.x_min = run_start;
            p.x_max = x;
        }
    }
    return best_len >= 60;
}

struct Press {
    KeySym key = XK_Left;
    Rect first, body;  // where the first sign and the body's move show, in the strip
};

// Which arrow to press and where to look, from the picture before the press: towards the middle,
// so that the gun or ship stays clear of the edges.
bool plan(Program& p, const Pixels& px, Press& press) {
    switch (p.kind) {
        case Kind::Loop:
            press.first = press.body = {0, 0, p.strip.w, p.strip.h};
            press.key = press.key == XK_Left ? XK_Right : XK_Left;
            return true;
        case Kind::Gridsiege: {
            if (!find_body(p, px, 8, 36, 1, 20)) return false;
            bool left = (p.x_min + p.x_max) / 2 > 320;
            press.key = left ? XK_Left : XK_Right;
            // The dust line is painted two columns behind the moving gun, on the tread's row.
            press.first = left ? Rect{p.x_max + 3, 36, 30, 16} : Rect{p.x_min - 33, 36, 30, 16};
            press.body = left ? Rect{p.x_min - 10, 8, 9, 28} : Rect{p.x_max + 2, 8, 9, 28};
            return true;
        }
        case Kind::Glyphraid: {
            if (!find_body(p, px, 20, 100, 8, 12)) return false;
            bool left = (p.x_min + p.x_max) / 2 + p.strip.x > 504;
            press.key = left ? XK_Left : XK_Right;
            // The flame trails the ship by nine to twelve cells, one row below its centre.
            press.first = left ? Rect{p.x_max + 3, 45, 100, 40} : Rect{p.x_min - 103, 45, 100, 40};
            press.body = left ? Rect{p.x_min - 8, 10, 7, 100} : Rect{p.x_max + 2, 10, 7, 100};
            return true;
        }
    }
    return false;
}

void key(Program& p, KeySym sym, bool down) {
    XTestFakeKeyEvent(p.display, XKeysymToKeycode(p.display, sym), down, CurrentTime);
    XFlush(p.display);
}

void tap(Program& p, KeySym sym, double hold_ms) {
    key(p, sym, true);
    sleep_ms(hold_ms);
    key(p, sym, false);
    XSync(p.display, False);
}

// Into the playing screen: Enter, held a moment, leaves both games' title and result screens.
void start_playing(Program& p) {
    if (p.kind == Kind::Loop) return;
    tap(p, XK_Return, 300);
    sleep_ms(1500);
}

// One press: wait until the strip is still, press, read until the first sign and the body show.
void measure(Program& p, Press& press) {
    constexpr double STEP = 0.4, LIMIT = 200;
    Pixels before = grab(p);
    bool quiet = false;
    for (int tries = 0; tries < 10 && !quiet && !p.gone; ++tries) {
        if (!plan(p, before, press)) {
            sleep_ms(100);
            before = grab(p);
            continue;
        }
        quiet = true;
        for (double end = now_ms() + 50; quiet && now_ms() < end; sleep_ms(2)) {
            Pixels now = grab(p);
            quiet =
                changed(p, before, now, press.first) < 2 && changed(p, before, now, press.body) < 2;
            before = now;
        }
    }
    if (p.gone) return;
    if (!quiet) {
        ++p.skipped;
        if (getenv("LATENCY_PROBE_DUMP")) dump(p, before, getenv("LATENCY_PROBE_DUMP"));
        start_playing(p);  // no gun or ship to be seen: the game may have ended
        return;
    }
    // At a random point of the frame: the programs' frames keep their phase to the probe's turns.
    sleep_ms(std::rand() % 1700 / 100.0);
    before = grab(p);
    double t0 = now_ms(), first = -1, body = -1;
    key(p, press.key, true);
    for (double next = t0; now_ms() - t0 < LIMIT && (first < 0 || body < 0); next += STEP) {
        sleep_ms(next - now_ms());
        Pixels now = grab(p);
        double t = now_ms() - t0;
        if (first < 0 && changed(p, before, now, press.first) >= 2) first = t;
        if (body < 0 && changed(p, before, now, press.body) >= 2) body = t;
    }
    key(p, press.key, false);
    XSync(p.display, False);
    if (p.gone) return;
    if (first < 0) {
        ++p.missed;
        if (++p.misses_in_a_row >= 2) start_playing(p);  // the game has ended: a new one
        return;
    }
    p.misses_in_a_row = 0;
    p.first.push_back(first);
    if (body >= 0) p.body.push_back(std::max(body, first));
}

double quantile(std::vector<double> v, double q) {
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, size_t(q * double(v.size() - 1) + 0.5))];
}

void row(const std::string& what, const std::vector<double>& v) {
    if (v.empty()) {
        std::printf("| %s | 0 | | | | |\n", what.c_str());
        return;
    }
    constexpr double FRAME = 1000.0 / 60;
    double q[4] = {quantile(v, 0), quantile(v, 0.5), quantile(v, 0.95), quantile(v, 1)};
    std::printf("| %s | %zu |", what.c_str(), v.size());
    for (double x : q) std::printf(" %.1f (%.2f) |", x, x / FRAME);
    std::printf("\n");
}

}  // namespace

int main(int argc, char** argv) {
    int presses = 100;
    std::vector<Program> programs;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "-n" && i + 1 < argc) {
            presses = std::atoi(argv[++i]);
            continue;
        }
        size_t c1 = a.find(','), c2 = c1 == std::string::npos ? c1 : a.find(',', c1 + 1);
        if (c2 == std::string::npos)
            fail("usage: latency_probe [-n PRESSES] NAME,KIND,PROGRAM ...");
        Program p;
        p.name = a.substr(0, c1);
        std::string kind = a.substr(c1 + 1, c2 - c1 - 1);
        p.kind = kind == "gridsiege"   ? Kind::Gridsiege
                 : kind == "glyphraid" ? Kind::Glyphraid
                 : kind == "loop"      ? Kind::Loop
                                       : (fail("unknown kind " + kind), Kind::Loop);
        p.path = a.substr(c2 + 1);
        programs.push_back(p);
    }
    if (programs.empty() || presses <= 0)
        fail("usage: latency_probe [-n PRESSES] NAME,KIND,PROGRAM ...");
    char data_home[] = "/tmp/latency_probe.XXXXXX";
    if (!mkdtemp(data_home)) fail("no folder for the programs' kept files");
    XSetErrorHandler(note_x_error);
    for (Program& p : programs) {
        start_xvfb(p);
        start_program(p, data_home);
        find_window(p);
        open_strip(p);
        sleep_ms(1000);
        start_playing(p);
        kill(p.pid, SIGSTOP);
    }
    std::vector<Press> last(programs.size());
    for (int round = 0; round < presses; ++round) {
        for (size_t i = 0; i < programs.size(); ++i) {
            Program& p = programs[i];
            if (p.gone) continue;
            kill(p.pid, SIGCONT);
            sleep_ms(450);  // the dust and flames of the last press fade
            measure(p, last[i]);
            kill(p.pid, SIGSTOP);
            if (p.gone) {
                std::fprintf(stderr, "\n%s ended after %zu presses; its stderr ends:\n",
                             p.name.c_str(), p.first.size());
                show_log_tail(p);
            }
        }
        std::fprintf(stderr, "\rround %d of %d", round + 1, presses);
    }
    std::fprintf(stderr, "\n");
    std::printf("| program, what shows | presses | min ms (frames) | median | p95 | max |\n");
    std::printf("|---|---|---|---|---|---|\n");
    for (Program& p : programs) {
        row(p.name + ", first sign", p.first);
        if (p.kind != Kind::Loop) row(p.name + ", body moved", p.body);
    }
    for (Program& p : programs) {
        if (p.missed || p.skipped)
            std::printf("%s: %d presses showed nothing within 200 ms, %d found no still picture\n",
                        p.name.c_str(), p.missed, p.skipped);
        kill(p.pid, SIGCONT);
        kill(p.pid, SIGTERM);
        waitpid(p.pid, nullptr, 0);
        XShmDetach(p.display, &p.shm);
        p.image->data = nullptr;  // the shared segment's, let go below
        XDestroyImage(p.image);
        XCloseDisplay(p.display);
        shmdt(p.shm.shmaddr);
        kill(p.xvfb, SIGTERM);
        waitpid(p.xvfb, nullptr, 0);
    }
    std::error_code ignored;
    std::filesystem::remove_all(data_home, ignored);
    return 0;
}

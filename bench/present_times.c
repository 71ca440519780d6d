// An LD_PRELOAD shim for bench/cadence.sh: records when a program shows each frame, and when it
// next reads events after it, without changing the program. It wraps the three SDL calls that
// show a frame and SDL_PollEvent, and fills the file named by the environment variable
// PRESENT_TIMES_FILE (mapped shared, so that it is complete whenever the program is ended) with
// native-endian uint64: the number of frames shown, then per frame the CLOCK_MONOTONIC time of the
// show and that of the first event read after it, in ns (0 until it comes). The time from that
// read to the next show is the time the frame took to draw.
#define _GNU_SOURCE
#include <SDL2/SDL.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/mman.h>
#include <time.h>
#include <unistd.h>

enum { MAX_FRAMES = 1 << 17 };

struct Times {
    uint64_t count;
    uint64_t frame[MAX_FRAMES][2];  // shown, first event read after it
};

static struct Times* times;  // the mapped file; null when the variable is unset or unusable

__attribute__((constructor)) static void map_times(void) {
    const char* path = getenv("PRESENT_TIMES_FILE");
    if (!path || !*path) return;
    int fd = open(path, O_RDWR | O_CREAT | O_TRUNC, 0644);
    if (fd < 0 || ftruncate(fd, sizeof(struct Times)) != 0) {
        fprintf(stderr, "present_times: cannot use %s\n", path);
        if (fd >= 0) close(fd);
        return;
    }
    void* map = mmap(NULL, sizeof(struct Times), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    close(fd);
    if (map == MAP_FAILED) {
        fprintf(stderr, "present_times: cannot map %s\n", path);
        return;
    }
    times = map;
}

static uint64_t now_ns(void) {
    struct timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return (uint64_t)now.tv_sec * 1000000000u + (uint64_t)now.tv_nsec;
}

static void shown(void) {
    if (!times || times->count >= MAX_FRAMES) return;
    times->frame[times->count][0] = now_ns();
    times->frame[times->count][1] = 0;
    __atomic_add_fetch(&times->count, 1, __ATOMIC_RELEASE);
}

// The real function behind a wrapped name, looked up once.
static void* next_symbol(void** slot, const char* name) {
    if (!*slot) {
        *slot = dlsym(RTLD_NEXT, name);
        if (!*slot) {
            fprintf(stderr, "present_times: no %s to forward to\n", name);
            abort();
        }
    }
    return *slot;
}

typedef void (*RenderPresentFn)(SDL_Renderer*);
typedef int (*UpdateSurfaceFn)(SDL_Window*);
typedef int (*UpdateSurfaceRectsFn)(SDL_Window*, const SDL_Rect*, int);
typedef int (*PollEventFn)(SDL_Event*);

void SDL_RenderPresent(SDL_Renderer* renderer) {
    static void* real;
    RenderPresentFn fn = (RenderPresentFn)next_symbol(&real, "SDL_RenderPresent");
    fn(renderer);
    shown();
}

int SDL_UpdateWindowSurface(SDL_Window* window) {
    static void* real;
    UpdateSurfaceFn fn = (UpdateSurfaceFn)next_symbol(&real, "SDL_UpdateWindowSurface");
    int result = fn(window);
    shown();
    return result;
}

int SDL_UpdateWindowSurfaceRects(SDL_Window* window, const SDL_Rect* rects, int numrects) {
    static void* real;
    UpdateSurfaceRectsFn fn =
        (UpdateSurfaceRectsFn)next_symbol(&real, "SDL_UpdateWindowSurfaceRects");
    int result = fn(window, rects, numrects);
    shown();
    return result;
}

int SDL_PollEvent(SDL_Event* event) {
    static void* real;
    PollEventFn fn = (PollEventFn)next_symbol(&real, "SDL_PollEvent");
    if (times && times->count > 0 && times->frame[times->count - 1][1] == 0)
        times->frame[times->count - 1][1] = now_ns();
    return fn(event);
}

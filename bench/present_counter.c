// An LD_PRELOAD shim for bench/present_cpu.py: counts the frames a program hands to its window,
// seen from outside without changing the program. It wraps the three SDL calls that show a frame
// and keeps, in the file named by the environment variable PRESENT_COUNT_FILE (mapped shared, so
// that a reader sees every call at once), four native-endian uint64:
//   done   the number of presents so far
//   ns     the CLOCK_MONOTONIC time of the last one, in ns
//   begun  the number of presents so far, written before the other two
//   first  the CPU time the program had used when it began its first present, in ns: all its
//          threads, and the child processes it had waited for (0 until then)
// Read in that order, the first three belong together when done == begun; otherwise a present
// came in between and the reader reads again. Frames over the time between two last presents is a
// frame rate with no rounding to whole frames at the edges of the measurement.
#define _GNU_SOURCE
#include <SDL2/SDL.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <time.h>
#include <unistd.h>

struct Presents {
    uint64_t done, ns, begun, first;
};

static struct Presents* counter;  // the mapped file; null when the variable is unset or unusable
static uint64_t presents;

__attribute__((constructor)) static void map_counter(void) {
    const char* path = getenv("PRESENT_COUNT_FILE");
    if (!path || !*path) return;
    int fd = open(path, O_RDWR | O_CREAT | O_TRUNC, 0644);
    if (fd < 0 || ftruncate(fd, sizeof(struct Presents)) != 0) {
        fprintf(stderr, "present_counter: cannot use %s\n", path);
        if (fd >= 0) close(fd);
        return;
    }
    void* map = mmap(NULL, sizeof(struct Presents), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    close(fd);
    if (map == MAP_FAILED) {
        fprintf(stderr, "present_counter: cannot map %s\n", path);
        return;
    }
    counter = map;
}

// The CPU time of the process and of its children that have ended and been waited for, in ns.
static uint64_t cpu_so_far(void) {
    struct timespec own;
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &own);
    struct rusage children;
    getrusage(RUSAGE_CHILDREN, &children);
    uint64_t us = (uint64_t)(children.ru_utime.tv_sec + children.ru_stime.tv_sec) * 1000000u +
                  (uint64_t)(children.ru_utime.tv_usec + children.ru_stime.tv_usec);
    return (uint64_t)own.tv_sec * 1000000000u + (uint64_t)own.tv_nsec + us * 1000u;
}

static void count_present(void) {
    if (!counter) return;
    if (!__atomic_load_n(&counter->first, __ATOMIC_ACQUIRE))
        __atomic_store_n(&counter->first, cpu_so_far(), __ATOMIC_RELEASE);
    struct timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    uint64_t n = __atomic_add_fetch(&presents, 1, __ATOMIC_RELAXED);
    __atomic_store_n(&counter->begun, n, __ATOMIC_RELEASE);
    __atomic_store_n(&counter->ns, (uint64_t)now.tv_sec * 1000000000u + (uint64_t)now.tv_nsec,
                     __ATOMIC_RELEASE);
    __atomic_store_n(&counter->done, n, __ATOMIC_RELEASE);
}

// The real function behind a wrapped name, looked up once.
static void* next_symbol(void** slot, const char* name) {
    if (!*slot) {
        *slot = dlsym(RTLD_NEXT, name);
        if (!*slot) {
            fprintf(stderr, "present_counter: no %s to forward to\n", name);
            abort();
        }
    }
    return *slot;
}

typedef void (*RenderPresentFn)(SDL_Renderer*);
typedef int (*UpdateSurfaceFn)(SDL_Window*);
typedef int (*UpdateSurfaceRectsFn)(SDL_Window*, const SDL_Rect*, int);

void SDL_RenderPresent(SDL_Renderer* renderer) {
    static void* real;
    RenderPresentFn fn = (RenderPresentFn)next_symbol(&real, "SDL_RenderPresent");
    count_present();
    fn(renderer);
}

int SDL_UpdateWindowSurface(SDL_Window* window) {
    static void* real;
    UpdateSurfaceFn fn = (UpdateSurfaceFn)next_symbol(&real, "SDL_UpdateWindowSurface");
    count_present();
    return fn(window);
}

int SDL_UpdateWindowSurfaceRects(SDL_Window* window, const SDL_Rect* rects, int numrects) {
    static void* real;
    UpdateSurfaceRectsFn fn =
        (UpdateSurfaceRectsFn)next_symbol(&real, "SDL_UpdateWindowSurfaceRects");
    count_present();
    return fn(window, rects, numrects);
}

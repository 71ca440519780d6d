// Which way frames reach the window (see screen_sdl.cpp): the window surface unless OpenGL runs
// on real hardware, or as the player asks through SDL's hints. How the facts are gathered is each
// system's (present_choice_x11.cpp, present_choice_windows.cpp); the choice from them is made here.
#include <cstring>

#include "sdl/sdl_backend.h"

namespace kit::detail {

namespace {

bool asked_for_surface(const char* value) {
    return std::strcmp(value, "0") == 0 || SDL_strcasecmp(value, "false") == 0 ||
           SDL_strcasecmp(value, "software") == 0;
}

// OpenGL drawn by the CPU: Mesa's llvmpipe, softpipe and swrast ("Software Rasterizer"), and the
// drivers layered over them (zink on llvmpipe names both).
bool software_gl(const char* name) {
    for (const char* word : {"llvmpipe", "softpipe", "swrast", "software"})
        if (SDL_strcasestr(name, word)) return true;
    return false;
}

}  // namespace

PresentFacts hinted_facts() {
    PresentFacts facts;
    facts.framebuffer_hint = SDL_GetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION);
    facts.render_driver_hint = SDL_GetHint(SDL_HINT_RENDER_DRIVER);
    return facts;
}

bool path_asked(const PresentFacts& facts, bool* renderer) {
    if (const char* asked = facts.framebuffer_hint; asked && *asked) {
        *renderer = !asked_for_surface(asked);
        return true;
    }
    if (const char* asked = facts.render_driver_hint; asked && *asked) {
        *renderer = true;
        return true;
    }
    return false;
}

bool renderer_chosen(const PresentFacts& facts) {
    bool renderer;
    if (path_asked(facts, &renderer)) return renderer;
    return facts.gpu_display && facts.gl_renderer && *facts.gl_renderer &&
           !software_gl(facts.gl_renderer);
}

std::string gl_renderer_name() {
    SDL_Window* window = SDL_CreateWindow("", 0, 0, 1, 1, SDL_WINDOW_HIDDEN | SDL_WINDOW_OPENGL);
    if (!window) return "";
    std::string name;
    if (SDL_GLContext context = SDL_GL_CreateContext(window)) {
        using GetString = const unsigned char* (*)(unsigned);
        auto get_string = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
        const unsigned kRendererName = 0x1F01;  // GL_RENDERER
        if (const unsigned char* said = get_string ? get_string(kRendererName) : nullptr)
            name = reinterpret_cast<const char*>(said);
        SDL_GL_DeleteContext(context);
    }
    SDL_DestroyWindow(window);
    return name;
}

}  // namespace kit::detail

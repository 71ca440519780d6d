// Getting finished frames onto the window, by the cheaper of two paths:
// - the window surface: the frame is copied (scaled when the window is larger) into SDL's
//   surface of the window and handed to the window system without any 3D API; costs one copy;
// - an SDL renderer: one streaming texture upload, scaled and shown by the GPU.
// A machine whose OpenGL is emulated on the CPU (no GPU: virtual machines, remote desktops,
// Xvfb, old laptops) would pay for every frame several times over through the renderer, so the
// renderer is used only where OpenGL runs on real hardware. The player can decide with SDL's own
// SDL_FRAMEBUFFER_ACCELERATION ("0": surface, "1": renderer) or SDL_RENDER_DRIVER (renderer).
// The choice is made in present_choice_sdl.cpp, from facts each system gathers its own way.
#include <SDL2/SDL.h>

#include <string>
#include <vector>

#include "core/frame_scale.h"
#include "sdl/sdl_backend.h"

namespace kit::detail {

namespace {

SDL_Window* window = nullptr;
SDL_Renderer* renderer = nullptr;
SDL_Texture* texture = nullptr;
int frame_w = 0, frame_h = 0;
// Surface path: what the surface held after the last frame, so borders are painted only anew
// after the window changed.
SDL_Surface* painted = nullptr;
FrameRect painted_rect;
bool repaint = true;
std::vector<uint32_t> scaled;  // for a surface whose pixel format is not the frame's

bool open_surface() {
    // SDL reads this when it first makes a window surface: keep it off the 3D API.
    SDL_SetHintWithPriority(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0", SDL_HINT_OVERRIDE);
    painted = nullptr;
    repaint = true;
    return SDL_GetWindowSurface(window) != nullptr;
}

bool open_renderer() {
    SDL_SetHint(SDL_HINT_RENDER_VSYNC, "0");
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
    renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED);
    if (!renderer) renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
    if (renderer)
        texture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                                    frame_w, frame_h);
    if (texture) return true;
    if (renderer) SDL_DestroyRenderer(renderer);
    renderer = nullptr;
    return false;
}

bool frame_layout(const SDL_PixelFormat* format) {
    return format->BytesPerPixel == 4 && format->Rmask == 0x00FF0000 &&
           format->Gmask == 0x0000FF00 && format->Bmask == 0x000000FF;
}

// A surface in another pixel format (a 16-bit display, say) gets the scaled frame through SDL's
// converting blit.
void blit_converted(const uint32_t* pixels, int factor, SDL_Surface* surface, FrameRect rect) {
    scaled.resize(size_t(rect.w) * rect.h);
    scale_frame(pixels, frame_w, frame_h, factor, scaled.data(), rect.w, rect.w, rect.h, 0, 0);
    SDL_Surface* from = SDL_CreateRGBSurfaceWithFormatFrom(scaled.data(), rect.w, rect.h, 32,
                                                           rect.w * 4, SDL_PIXELFORMAT_ARGB8888);
    if (!from) return;
    SDL_SetSurfaceBlendMode(from, SDL_BLENDMODE_NONE);
    SDL_Rect to{rect.x, rect.y, rect.w, rect.h};
    SDL_BlitSurface(from, nullptr, surface, &to);
    SDL_FreeSurface(from);
}

void upload_to_surface(const uint32_t* pixels) {
    SDL_Surface* surface = SDL_GetWindowSurface(window);
    if (!surface) return;
    const FrameRect rect = centred_frame(frame_w, frame_h, surface->w, surface->h);
    const int factor = fit_factor(frame_w, frame_h, surface->w, surface->h);
    if (surface != painted || !(rect == painted_rect)) repaint = true;
    if (repaint) SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 0, 0, 0));
    if (!frame_layout(surface->format)) {
        blit_converted(pixels, factor, surface, rect);
    } else if (!SDL_MUSTLOCK(surface) || SDL_LockSurface(surface) == 0) {
        scale_frame(pixels, frame_w, frame_h, factor, static_cast<uint32_t*>(surface->pixels),
                    surface->pitch / 4, surface->w, surface->h, rect.x, rect.y);
        if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
    }
    painted = surface;
    painted_rect = rect;
}

void show_surface() {
    if (!painted) return;
    if (repaint) {
        SDL_UpdateWindowSurface(window);
        repaint = false;
        return;
    }
    SDL_Rect visible{painted_rect.x, painted_rect.y, painted_rect.w, painted_rect.h};
    const SDL_Rect whole{0, 0, painted->w, painted->h};
    SDL_IntersectRect(&visible, &whole, &visible);
    SDL_UpdateWindowSurfaceRects(window, &visible, 1);
}

}  // namespace

bool screen_open(SDL_Window* target, int width, int height) {
    screen_close();
    window = target;
    frame_w = width;
    frame_h = height;
    if (prefer_renderer()) return open_renderer() || open_surface();
    return open_surface() || open_renderer();
}

void screen_close() {
    if (texture) SDL_DestroyTexture(texture);
    if (renderer) SDL_DestroyRenderer(renderer);
    texture = nullptr;
    renderer = nullptr;
    window = nullptr;
    painted = nullptr;
}

void screen_upload(const uint32_t* pixels) {
    if (!window || !pixels) return;
    if (!renderer) {
        upload_to_surface(pixels);
        return;
    }
    SDL_UpdateTexture(texture, nullptr, pixels, frame_w * int(sizeof(uint32_t)));
    int out_w = 0, out_h = 0;
    SDL_GetRendererOutputSize(renderer, &out_w, &out_h);
    FrameRect r = centred_frame(frame_w, frame_h, out_w, out_h);
    SDL_Rect to{r.x, r.y, r.w, r.h};
    SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
    SDL_RenderClear(renderer);
    SDL_RenderCopy(renderer, texture, nullptr, &to);
}

void screen_show() {
    if (!window) return;
    if (renderer)
        SDL_RenderPresent(renderer);
    else
        show_surface();
}

void screen_changed() {
    repaint = true;
}

const char* screen_path() {
    return !window ? "none" : renderer ? "renderer" : "window surface";
}

}  // namespace kit::detail

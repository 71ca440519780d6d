// The present path on Windows: the renderer unless the player's hints say otherwise. Every
// Windows has a Direct3D driver, on the GPU or its own rasteriser, so nothing is asked.
#include "sdl/sdl_backend.h"

namespace kit::detail {

void answer_gl_probe_if_asked(int, char**) {}

void start_gl_probe() {}

bool prefer_renderer() {
    bool renderer;
    return path_asked(hinted_facts(), &renderer) ? renderer : true;
}

}  // namespace kit::detail

// One Gridsiege wave line on any bytes: the wave starts from it and its monsters live a few
// frames over the shipped texts and colours, shooting and being drawn on a headless screen.
#include <cstddef>
#include <cstdint>
#include <string>

#include "actors/mon.h"
#include "grid.h"
#include "kit/window.h"
#include "screens.h"
#include "tables.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool ready = [] {
        kit::open_graphics(640, 512, 0, 60, 1);
        createtables();
        readtexts(SOURCE_DIR "/gridsiege/data/l.txt");
        readpalette(SOURCE_DIR "/gridsiege/data/c.txt");
        return true;
    }();
    (void)ready;
    cleargrid();
    waves[1] = std::string(reinterpret_cast<const char*>(data), size);
    wave = 0;
    px = 25;
    life = shield = 100;
    gameover = 0;
    nextwave();
    for (int frame = 0; frame < 8; ++frame) {
        updtticles();
        updtmons();
    }
    drawgrid();  // one frame drawn is enough: every cell goes through the same code
    return 0;
}

// One Gridsiege wave line on any bytes: the wave starts from it and its monsters live a few
// frames over the shipped texts and colours, shooting and being drawn on a headless screen.
#include <cstddef>
#include <cstdint>
#include <string>

#include "actors/mon.h"
#include "fuzz_input.h"
#include "grid.h"
#include "kit/random.h"
#include "kit/text.h"
#include "screens.h"
#include "tables.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // A corner of the grid is enough screen: every cell is drawn by the same code.
    fuzz::open_window_once(128, 64);
    createtables();
    readtexts(SOURCE_DIR "/gridsiege/data/l.txt");
    readpalette(SOURCE_DIR "/gridsiege/data/c.txt");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    kit::seed_random(1);
    cleargrid();
    // Every monster of a wave runs the same code, so the count field (the first three
    // characters) is cut to 0..1: a wave of 1,000 would cost as much as hundreds of inputs, and
    // the fuzzer favours such waves as each one counts more loop turns.
    std::string line = fuzz::bytes(data, size);
    int count = kit::to_int(kit::left(line, 3));
    if (count > 1) line.replace(0, 3, "00" + kit::to_text(count % 2));
    waves[1] = std::move(line);
    wave = 0;
    px = 25;
    life = shield = 100;
    gameover = 0;
    nextwave();
    for (int frame = 0; frame < 3; ++frame) {
        updtticles();
        updtmons();
    }
    drawgrid();
    mons = {};
    ticles = {};
    fuzz::release(waves[1]);
    return 0;
}

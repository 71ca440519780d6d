// One Gridsiege wave line on any bytes: the wave starts from it over the shipped texts and
// colours, and its monsters live three frames, enough for a shot fired in the first to hit a
// monster in the second and for what that monster drops to be caught in the third.
//
// Every monster of a wave runs the same code, so the count field (the first three characters)
// is cut to 0..1: a wave of 1,000 would cost as much as hundreds of inputs, and the fuzzer
// favours such waves as each one counts more loop turns. The grid is written but not drawn,
// nor blanked between inputs: only drawing reads it, and drawing every cell of it cost more
// than the wave itself (the drawing calls have their own target).
#include <cstddef>
#include <cstdint>
#include <string>

#include "actors/mon.h"
#include "fuzz_input.h"
#include "kit/random.h"
#include "kit/text.h"
#include "screens.h"
#include "tables.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    createtables();
    readtexts(SOURCE_DIR "/gridsiege/data/l.txt");
    readpalette(SOURCE_DIR "/gridsiege/data/c.txt");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The state a game starts in, as far as a wave touches it.
    kit::seed_random(1);
    px = 25;
    startstate();

    std::string line = fuzz::bytes(data, size);
    int count = kit::to_int(kit::left(line, 3));
    if (count > 1) line.replace(0, 3, "00" + kit::to_text(count % 2));
    waves[1] = std::move(line);
    nextwave();
    for (int frame = 0; frame < 3; ++frame) {
        updtticles();
        updtmons();
    }
    mons = {};
    ticles = {};
    fuzz::release(waves[1]);
    return 0;
}

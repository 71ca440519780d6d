// Gridsiege's text table (l.txt) on any bytes: 256 texts of at most 63 characters, each put into
// the grid in its own palette row, whatever that number is. The row is all that depends on the
// table when a text is written, so one character of each is written (whole texts are the wave
// line target's part: its monsters are drawn from them).
#include <cstddef>
#include <cstdint>

#include "fuzz_input.h"
#include "grid.h"
#include "kit/random.h"
#include "kit/text.h"
#include "tables.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    createtables();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    kit::seed_random(1);
    readtexts(*fuzz::stream(data, size));
    for (int i = 0; i < 256; ++i) {
        if (txt[i].size() > 63) __builtin_trap();
        puttext(0, i % GRID_ROWS, kit::left(txt[i], 1), txtcol[i], 0.05f, 1.0f);
    }
    for (std::string& t : txt) fuzz::release(t);
    return 0;
}

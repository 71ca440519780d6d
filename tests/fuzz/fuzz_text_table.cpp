// Gridsiege's text table (l.txt) on any bytes: 256 texts of at most 63 characters, each written
// into the grid in its own palette row, whatever that number is.
#include <cstddef>
#include <cstdint>

#include "fuzz_file.h"
#include "grid.h"
#include "kit/draw.h"
#include "kit/window.h"
#include "tables.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::open_window_once(640, 512, 1);
    createtables();
    readtexts(fuzz::write_temp(data, size));
    for (int i = 0; i < 256; ++i) {
        if (txt[i].size() > 63) __builtin_trap();
        puttext(0, i % GRID_ROWS, txt[i], txtcol[i], 0.05f, 1.0f);
    }
    return 0;
}

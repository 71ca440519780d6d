// Gridsiege's palette (c.txt) on any bytes: every row it names, in or outside the table, is
// read safely, and each row then colours a cell and the background flash.
#include <cstddef>
#include <cstdint>

#include "fuzz_file.h"
#include "grid.h"
#include "kit/window.h"
#include "tables.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::open_window_once(640, 512, 1);
    createtables();
    readpalette(fuzz::write_temp(data, size));
    for (int p = 0; p < 256; ++p) {
        putcol(p % GRID_COLUMNS, p % GRID_ROWS, p);
        setflash(p);
    }
    return 0;
}

// Gridsiege's palette (c.txt) on any bytes: every row it names, in or outside the table, is
// read safely, and each row then colours a cell and the background flash.
#include <cstddef>
#include <cstdint>

#include "fuzz_input.h"
#include "grid.h"
#include "kit/random.h"
#include "tables.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    createtables();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    kit::seed_random(1);
    for (auto& row : pal)
        for (int& v : row) v = 0;
    readpalette(*fuzz::stream(data, size));
    for (int p = 0; p < 256; ++p) {
        putcol(p % GRID_COLUMNS, p % GRID_ROWS, p);
        setflash(p);
    }
    return 0;
}

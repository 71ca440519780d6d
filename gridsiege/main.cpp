// Gridsiege's start-up: the window, the tables, the data files, then title and game for ever.
#include "kit/app.h"
#include "kit/draw.h"
#include "kit/window.h"
#include "screens.h"
#include "tables.h"

int game_main() {
    kit::set_app_title("Gridsiege");
    kit::open_graphics(640, 512, 0, 60, 1);
    kit::set_blend(kit::ALPHABLEND);
    createtables();
    readtexts("l.txt");
    readpalette("c.txt");
    readwaves("m.txt");
    loadsounds();
    // The generator is never seeded: the same keys on the same frames give the same game.
    for (;;) {
        titlescreen();
        playgame();
    }
}

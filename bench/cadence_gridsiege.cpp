// Gridsiege at its busiest in a real window, for bench/cadence.sh: the game's start-up, then the
// fullest wave of the shipped wave table with 500 more particles, played frame after frame for
// ever with the gun firing every few frames. The gun cannot die: its life and shield are topped
// up each frame. The data files are read from the built game's folder.
#include <unistd.h>

#include "gridsiege_busy.h"
#include "kit/app.h"
#include "kit/draw.h"
#include "kit/window.h"

int game_main() {
    if (chdir(GRIDSIEGE_FOLDER) != 0) kit::stop_with_message("no folder " GRIDSIEGE_FOLDER);
    kit::set_app_title("cadence_gridsiege");
    kit::open_graphics(640, 512, 0, 60, 1);
    kit::set_blend(kit::ALPHABLEND);
    createtables();
    readtexts("l.txt");
    readpalette("c.txt");
    readwaves("m.txt");
    loadsounds();
    startstate();
    cleargrid();
    busyfield();
    for (int frame = 0;; ++frame) {
        if (frame % 6 == 0) {
            ammo = 10;
            fire();
        }
        playframe();
        life = 100, shield = 100;
    }
}

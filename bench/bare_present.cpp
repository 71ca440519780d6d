// The baseline for bench/present_cpu.py: a window of a game's size that only clears and presents,
// 60 times a second, for ever. Whatever the kit's present() costs, this costs; a game costs that
// plus its own work. Built once per game size: BARE_WIDTH x BARE_HEIGHT.
#include <string>

#include "kit/app.h"
#include "kit/draw.h"
#include "kit/window.h"

int game_main() {
    kit::set_app_title("bare_present " + std::to_string(BARE_WIDTH) + "x" +
                       std::to_string(BARE_HEIGHT));
    if (!kit::open_graphics(BARE_WIDTH, BARE_HEIGHT, 0, 60, 0))
        kit::stop_with_message("cannot open a window");
    kit::set_cls_color(0, 0, 0);
    for (;;) {
        kit::cls();
        kit::present();
    }
}

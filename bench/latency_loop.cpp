// The baseline for bench/latency_probe: a bare paced loop built from the kit, 640 x 512. Each
// frame reads the arrows and draws a white square while one is held, on black: the shortest way
// from a key to the picture that a loop paced by the kit's present() allows.
#include "kit/app.h"
#include "kit/draw.h"
#include "kit/keys.h"
#include "kit/window.h"

int game_main() {
    kit::set_app_title("latency_loop");
    if (!kit::open_graphics(640, 512, 0, 60, 0)) kit::stop_with_message("cannot open a window");
    kit::set_cls_color(0, 0, 0);
    for (;;) {
        bool held = kit::key_down(37) || kit::key_down(39);  // Left, Right
        kit::cls();
        kit::set_color(255, 255, 255);
        if (held) kit::draw_rect(270, 206, 100, 100);
        kit::present();
    }
}

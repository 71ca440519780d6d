// Gridsiege's start-up: the window, the controller, the tables, the data files, then title and
// game for ever.
#include "checksum.h"
#include "kit/app.h"
#include "kit/draw.h"
#include "kit/keys.h"
#include "kit/replay.h"
#include "kit/window.h"
#include "screens.h"
#include "tables.h"

int game_main() {
    kit::set_app_title("Gridsiege");
    // Every game is recorded; the texts, palette and waves shape it.
    kit::keep_replays({"gridsiege", "gsreplay", {"l.txt", "c.txt", "m.txt"}, replaystate});
    kit::open_graphics(640, 512, 0, 60, 1);
    kit::set_blend(kit::ALPHABLEND);
    // A game controller plays as the keys: D-pad or stick roll, A fires, a shoulder dashes.
    kit::map_pad_stick(kit::KEY_LEFT, kit::KEY_RIGHT, 0, 0);
    kit::map_pad_button(kit::PadButton::Left, kit::KEY_LEFT);
    kit::map_pad_button(kit::PadButton::Right, kit::KEY_RIGHT);
    kit::map_pad_button(kit::PadButton::A, kit::KEY_LCONTROL);
    kit::map_pad_button(kit::PadButton::LeftShoulder, kit::KEY_LSHIFT);
    kit::map_pad_button(kit::PadButton::RightShoulder, kit::KEY_LSHIFT);
    kit::map_pad_button(kit::PadButton::Y, kit::KEY_P);
    kit::map_pad_button(kit::PadButton::Start, kit::KEY_ENTER);
    kit::map_pad_button(kit::PadButton::Back, kit::KEY_ESCAPE);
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

// Glyphraid on a game controller: the D-pad or the stick flies the ship, A fires, Y pauses, Start
// starts the next game and Back quits.
#include "pad_map.h"

#include "gr_helpers.h"

namespace {

TEST(GlyphraidPadMap, EachButtonIsTheKeyItStandsFor) {
    GameFolder folder = glyphraid_folder();
    Scenario game = title_run(folder);
    game.at(0, [] {
        expect_pad_map({{kit::PadButton::Left, kit::KEY_LEFT},
                        {kit::PadButton::Right, kit::KEY_RIGHT},
                        {kit::PadButton::Up, kit::KEY_UP},
                        {kit::PadButton::Down, kit::KEY_DOWN},
                        {kit::PadButton::A, kit::KEY_SPACE},
                        {kit::PadButton::Y, kit::KEY_W},
                        {kit::PadButton::Start, kit::KEY_ENTER},
                        {kit::PadButton::Back, kit::KEY_ESCAPE}});
    });
    game.run(1);
}

}  // namespace

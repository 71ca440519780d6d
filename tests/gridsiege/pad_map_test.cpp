// Gridsiege on a game controller: the D-pad or the stick rolls the gun, A fires, either shoulder
// dashes, Y pauses, Start starts and Back quits.
#include "pad_map.h"

#include "gs_helpers.h"

namespace {

TEST(GridsiegePadMap, EachButtonIsTheKeyItStandsFor) {
    GameFolder folder("pad-map");
    gs::fill_game_folder(folder);
    kit::headless::clear_script();
    gs::play(folder, 1, [](int frame) {
        if (frame != 0) return;
        expect_pad_map({{kit::PadButton::Left, kit::KEY_LEFT},
                        {kit::PadButton::Right, kit::KEY_RIGHT},
                        {kit::PadButton::A, kit::KEY_LCONTROL},
                        {kit::PadButton::LeftShoulder, kit::KEY_LSHIFT},
                        {kit::PadButton::RightShoulder, kit::KEY_LSHIFT},
                        {kit::PadButton::Y, kit::KEY_P},
                        {kit::PadButton::Start, kit::KEY_ENTER},
                        {kit::PadButton::Back, kit::KEY_ESCAPE}});
    });
}

}  // namespace

// Gridsiege's replays for tests/replays/: a long expert game past wave 20, a newcomer's whole
// game, and a run of two games with the pause, a lost focus, the controller and the close box.
#include <cstdio>

#include "corpus.h"
#include "kit/headless.h"
#include "kit/keys.h"
#include "player.h"
#include "tables.h"

int game_main();

namespace h = kit::headless;

namespace {

// The profile plays from frame 1 on; from wave `until` on it lets go of every key, so the game
// ends as the gun is destroyed.
std::function<void(int)> player_until(const Profile& profile, unsigned seed, int until) {
    auto player = std::make_shared<Player>(profile, seed);
    auto idle = std::make_shared<bool>(false);
    h::hold(1, kit::KEY_ENTER, 1);
    return [player, idle, until](int f) {
        if (f == 0 || gameover) return;
        if (wave >= until && !*idle) {
            *idle = true;
            for (int key : {kit::KEY_LEFT, kit::KEY_RIGHT, kit::KEY_LSHIFT, kit::KEY_LCONTROL})
                h::release(f + 1, key);
        }
        if (!*idle) player->decide(f + 1);
        // The result screen: Escape goes back to the title, then the close box.
        return;
    };
}

// After the game: Escape on the result screen, then the close box on the title.
std::function<void(int)> then_close(std::function<void(int)> play) {
    auto over_at = std::make_shared<int>(-1);
    return [play, over_at](int f) {
        play(f);
        if (gameover && *over_at < 0) {
            *over_at = f;
            h::tap(f + 60, kit::KEY_ESCAPE);
            h::close_window(f + 90);
        }
    };
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUT-FOLDER\n", argv[0]);
        return 2;
    }
    const corpus::fs::path folder = corpus::program_folder(argv[0]), out = argv[1];
    corpus::fs::create_directories(out);
    const std::vector<std::string> data = {"l.txt", "c.txt", "m.txt", "wav"};
    bool ok = true;
    ok &= corpus::record(game_main, folder, data, "gsreplay", out, "gridsiege-expert-past-wave-20.gsreplay",
                         200000, then_close(player_until(kExpert, 2027, 21)));
    ok &= corpus::record(game_main, folder, data, "gsreplay", out, "gridsiege-newcomer.gsreplay", 200000,
                         then_close(player_until(kNewcomer, 7, 1000)));

    // Two games: the first left through the pause, the second played with the pad's buttons,
    // paused, the focus lost and regained with Shift held, and ended by the close box.
    h::hold(3, kit::KEY_ENTER, 2);
    for (int f = 20; f < 400; f += 9) h::tap(f, kit::KEY_LCONTROL);
    h::hold(30, kit::KEY_LEFT, 50);
    h::tap(200, kit::KEY_ESCAPE);
    h::tap(230, kit::KEY_ESCAPE);
    h::tap(300, kit::KEY_ESCAPE);
    h::hold(330, kit::KEY_ENTER, 4);
    auto second = [](int f) {
        if (f == 360 || f == 420) h::pad_button(kit::PadButton::Right, f == 360);
        if (f == 430 || f == 440) h::pad_button(kit::PadButton::A, f == 430);
        if (f == 450 || f == 470) h::pad_button(kit::PadButton::Y, f == 450);  // the pause
        if (f == 480 || f == 500) h::pad_button(kit::PadButton::LeftShoulder, f == 480);
    };
    h::press(520, kit::KEY_LSHIFT);
    h::focus_lost(540);
    h::focus_gained(600);
    h::release(610, kit::KEY_LSHIFT);
    h::hold(620, kit::KEY_RIGHT, 30);
    h::tap(640, kit::KEY_RCONTROL);
    h::close_window(700);
    ok &= corpus::record(game_main, folder, data, "gsreplay", out, "gridsiege-two-games-pause-focus.gsreplay",
                         2000, second);
    return ok ? 0 : 1;
}

// make_captures OUT_DIR [DATA_DIR]: plays Gridsiege headlessly from its shipped data (or the data
// files in DATA_DIR) and writes the README pictures into OUT_DIR: gridsiege-title.png,
// gridsiege-play.png and gridsiege-result.png. The game never seeds its generator, so the same
// scripts give the same pictures every time.
// Exit code 0 when all three are written, 1 when one is not, 2 on bad usage.
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>

#include "actors/mon.h"
#include "actors/ticle.h"
#include "game_run.h"
#include "kit/headless.h"
#include "kit/keys.h"
#include "player.h"
#include "tables.h"

int game_main();

namespace {

namespace hl = kit::headless;

std::string data_dir = GRIDSIEGE_DATA;

// Plays the game until now() says yes for a presented frame, which is then saved as
// out/name; the key script must be set up before. False when no frame was saved.
bool capture(const std::string& out, const std::string& name, int max_frames,
             const std::function<bool(int frame)>& now, const std::function<void(int)>& play = {}) {
    bool saved = false;
    GameRun game(game_main, data_dir);
    game.each_frame([&](int frame) {
        if (now(frame)) {
            saved = hl::save_png(out + "/" + name);
            if (saved) std::printf("%s: frame %d\n", name.c_str(), frame);
            hl::stop();
            return;
        }
        if (play) play(frame);
    });
    game.expect(Ends::WhenHooked);
    hl::RunResult result = game.run(max_frames);
    if (!saved) {
        std::fprintf(
            stderr,
            "make_captures: %s was not captured: the run stopped after %d frames, in wave %d%s\n",
            name.c_str(), result.frames, wave, gameover ? ", the gun destroyed" : "");
    }
    return saved;
}

// The expert player's game at a busy moment: several monsters, shots both ways, and the background
// not lit by a flash.
bool busy_play(const std::string& out) {
    Player pilot(kExpert, 1000);
    hl::clear_script();
    hl::hold(0, kit::KEY_ENTER, 2);
    auto busy = [](int) {
        int falling = 0, rising = 0;
        for (const auto& t : ticles.to_vector()) {
            if (t->ch != "|") continue;
            (t->yd > 0 ? falling : rising) += 1;
        }
        bool dark = flash[0] <= 10 && flash[1] <= 10 && flash[2] <= 10;
        return wave >= 12 && mons.size() >= 5 && falling >= 10 && rising >= 3 && dark;
    };
    return capture(out, "gridsiege-play.png", 40000, busy,
                   [&](int frame) { pilot.decide(frame + 1); });
}

// The title with its noise half gone, the title standing out of it.
bool title(const std::string& out) {
    hl::clear_script();
    return capture(out, "gridsiege-title.png", 1000, [](int frame) { return frame == 50; });
}

// A short game: fire, roll right, fire again, then quit from the pause screen.
bool result(const std::string& out) {
    hl::clear_script();
    hl::hold(30, kit::KEY_ENTER, 1);
    for (int f = 40; f < 300; f += 4) hl::tap(f, kit::KEY_LCONTROL);
    hl::hold(80, kit::KEY_RIGHT, 20);
    hl::tap(320, kit::KEY_ESCAPE);
    hl::tap(325, kit::KEY_ESCAPE);
    return capture(out, "gridsiege-result.png", 1000, [](int frame) { return frame == 345; });
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2 || argc > 3) {
        std::fprintf(stderr, "usage: make_captures OUT_DIR [DATA_DIR]\n");
        return 2;
    }
    if (argc == 3) data_dir = std::filesystem::absolute(argv[2]).string();
    std::string out = argv[1];
    std::error_code error;
    std::filesystem::create_directories(out, error);
    if (error) {
        std::fprintf(stderr, "make_captures: cannot make %s: %s\n", out.c_str(),
                     error.message().c_str());
        return 1;
    }
    // The game runs in its data folder, so a relative output folder is resolved first.
    out = std::filesystem::absolute(out).string();
    bool ok = title(out);
    ok = busy_play(out) && ok;
    ok = result(out) && ok;
    return ok ? 0 : 1;
}

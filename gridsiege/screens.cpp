// The title, playing, pause and result screens, and the per-frame steps they share.
#include "screens.h"

#include "actors/gun.h"
#include "actors/mon.h"
#include "actors/ticle.h"
#include "grid.h"
#include "kit/app.h"
#include "kit/keys.h"
#include "kit/random.h"
#include "kit/replay.h"
#include "kit/text.h"
#include "tables.h"

void titlescreen() {
    playsnd(6);
    // Set once: the noise fades out over one to two seconds, each cell at its own pace.
    for (int c = 0; c < GRID_COLUMNS; ++c) {
        for (int r = 0; r < GRID_ROWS; ++r) {
            grida[c][r][0] = 1.2f;
            grida[c][r][1] = static_cast<float>(kit::random_real(0.01, 0.02));
        }
    }
    while (!kit::key_down(kit::KEY_ENTER)) {
        if (kit::key_hit(kit::KEY_ESCAPE)) kit::end_program();
        if (kit::key_hit(kit::KEY_P)) shake = 1;
        // The noise goes straight into the grid, the last column included.
        for (int c = 0; c < GRID_COLUMNS; ++c) {
            for (int r = 0; r < GRID_ROWS; ++r) {
                gridch[c][r] = kit::chr(static_cast<int>(kit::random_real(32, 128)));
                putcol(c, r, 255);
            }
        }
        for (int i = 1; i <= 6; ++i) puttext(0, i + 2, txt[i], 255, 0, 1);
        for (int i = 7; i <= 19; ++i) puttext(0, i + 11, txt[i], 255, 0, 1);
        drawgrid();
    }
    for (auto& column : gridch)
        for (std::string& ch : column) ch = " ";
}

void startstate() {
    life = 100;
    shield = 100;
    score = 0;
    slots[0] = "A";
    for (int i = 1; i < 5; ++i) slots[i] = "_";
    ammo = 10;
    dash = 100;
    gameover = 0;
    wave = 0;
}

void playgame() {
    playsnd(6);
    setflash(16);
    cleargrid();
    px = static_cast<int>(kit::random_real(1, 40));
    startstate();
    kit::replay_game_started();

    while (gameover == 0) playframe();
    kit::replay_game_ended();

    // The result screen: particles in flight still move and collide; monsters are left unseen.
    playsnd(6);
    while (!kit::key_hit(kit::KEY_ESCAPE)) {
        updtticles();
        for (int i = 0; i <= 10; ++i) puttext(0, 15 + i, txt[38 + i], txtcol[38 + i], 0.2f, 1);
        puttext(20, 17, kit::to_text(score), txtcol[16], 0.2f, 1);
        puttext(20, 18, kit::to_text(wave), txtcol[16], 0.2f, 1);
        ambient();
        drawgrid();
    }
}

// One frame of play: the pause keys, the waves, the actors, the gun and its keys, the status
// line and the grid, presented. The benchmarks time this same frame.
void playframe() {
    if (kit::key_hit(kit::KEY_ESCAPE)) pausescreen();
    if (kit::key_hit(kit::KEY_P)) pausescreen();
    nextwave();
    updtticles();
    updtmons();
    drawgun(0);
    if (kit::key_down(kit::KEY_LEFT)) {
        if (dash == 100 && kit::key_down(kit::KEY_LSHIFT)) {
            edgejump(1);
        } else {
            drawgun(2);
            px -= 1;
        }
    }
    if (kit::key_down(kit::KEY_RIGHT)) {
        if (dash == 100 && kit::key_down(kit::KEY_LSHIFT)) {
            edgejump(2);
        } else {
            drawgun(-2);
            px += 1;
        }
    }
    if (px < 0) px = 0;
    if (px > 52) px = 52;
    // Right Ctrl is asked only when Left Ctrl had no hit, so its press waits for the next
    // frame.
    if (kit::key_hit(kit::KEY_LCONTROL) || kit::key_hit(kit::KEY_RCONTROL)) fire();
    drawhud();
    ambient();
    drawgrid();
}

// Runs inside a frame of the playing loop, which goes on with the rest of that frame afterwards.
void pausescreen() {
    playsnd(6);
    while (!kit::key_hit(kit::KEY_P)) {
        if (kit::key_hit(kit::KEY_ESCAPE)) {
            gameover = 1;
            return;
        }
        drawgun(0);  // keeps the gun shown, and so the regeneration counting
        for (int i = 0; i <= 2; ++i) puttext(0, 15 + i, txt[27 + i], txtcol[27 + i], 0.2f, 1);
        drawgrid();
    }
}

void ambient() {
    float a = static_cast<float>(kit::random_real(0.2, 0.5));
    float yd = static_cast<float>(kit::random_real(0.4, 1));
    float x = static_cast<float>(kit::random_real(0, 62));
    addticle(x, 1, 0, yd, ".", 16, a, 0.1f, 0, 0);
}

void updtticles() {
    ticles.for_each([](const kit::List<Ticle>::Ref& t) { t->updt(); });
}

void updtmons() {
    mons.for_each([](const kit::List<mon>::Ref& m) { m->updt(); });
}

// Colours, alphas and fade steps stay: only the characters go.
void cleargrid() {
    for (auto& column : gridch)
        for (std::string& ch : column) ch = " ";
    ticles.clear();
    mons.clear();
}

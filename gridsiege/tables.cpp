// Gridsiege's program-wide tables and counters, and their start-up values.
#include "tables.h"

#include "actors/mon.h"
#include "actors/ticle.h"

std::string gridch[GRID_COLUMNS][GRID_ROWS];
int gridcol[GRID_COLUMNS][GRID_ROWS][3];
float grida[GRID_COLUMNS][GRID_ROWS][2];
kit::List<Ticle> ticles;
kit::List<mon> mons;
int pal[256][6];
std::string txt[256];
int txtcol[256];
std::string waves[100];
int flash[3];
int flashset;
int calmflash[3];
int calmwait;
std::string slots[5];
kit::SoundRef snd[9];

int shake;
int gameover;
int px;
int life;
int shield;
int score;
int ammo;
int dash;
int wave;
int regentick;

// Everything goes back to zero, empty strings and empty slots, as on a fresh start: a process
// may run the game more than once (the tests do), and nothing of an earlier run may leak in.
void createtables() {
    for (int c = 0; c < GRID_COLUMNS; ++c) {
        for (int r = 0; r < GRID_ROWS; ++r) {
            gridch[c][r].clear();
            for (int k = 0; k < 3; ++k) gridcol[c][r][k] = 0;
            grida[c][r][0] = 0;
            grida[c][r][1] = 0;
        }
    }
    ticles.clear();
    mons.clear();
    for (auto& row : pal)
        for (int& v : row) v = 0;
    for (std::string& t : txt) t.clear();
    for (int& p : txtcol) p = 0;
    for (std::string& w : waves) w.clear();
    for (int& f : flash) f = 0;
    flashset = 0;
    for (int& f : calmflash) f = 0;
    calmwait = 0;
    for (std::string& s : slots) s.clear();
    for (kit::SoundRef& s : snd) s.reset();

    shake = 0;
    gameover = 0;
    px = 0;
    life = 0;
    shield = 0;
    score = 0;
    ammo = 0;
    dash = 0;
    wave = 0;
    regentick = 0;
}

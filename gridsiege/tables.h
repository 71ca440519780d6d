// Gridsiege's program-wide state: created at start-up, alive until the program ends.
// Grid tables are indexed column first (0..62), then row (0..37).
#pragma once
#include <string>

#include "kit/audio.h"
#include "kit/list.h"
#include "kit/stream.h"

struct Ticle;
struct mon;

constexpr int GRID_COLUMNS = 63;
constexpr int GRID_ROWS = 38;

extern std::string gridch[GRID_COLUMNS][GRID_ROWS];  // character of each cell; " " is empty
extern int gridcol[GRID_COLUMNS][GRID_ROWS][3];      // red, green, blue of each cell
extern float grida[GRID_COLUMNS][GRID_ROWS][2];      // [0] alpha, [1] fade step per frame
extern kit::List<Ticle> ticles;                      // live particles, oldest first
extern kit::List<mon> mons;                          // live monsters, oldest first
extern int pal[256][6];         // base red, green, blue, then spread red, green, blue
extern std::string txt[256];    // text table (l.txt)
extern int txtcol[256];         // palette row of each text
extern std::string waves[100];  // raw wave lines (m.txt); wave n is line n
extern int flash[3];            // background (clear) colour, fading by 10 a frame
extern int flashset;            // 1 when setflash started a flash since the last clear
extern int calmflash[3];        // the background calm mode shows: a dimmed flash, fading too
extern int calmwait;            // frames before calm mode shows another flash
extern std::string slots[5];    // the gun's weapon slots: "A", "R", "X" or "_"
extern kit::SoundRef snd[9];    // wav/0.wav .. wav/7.wav; slot 8 stays empty

extern int shake;     // frames of screen shake left
extern int gameover;  // 1 ends the playing loop after the current frame
extern int px;        // the gun's column, 0..52 during play
extern int life;
extern int shield;
extern int score;
extern int ammo;
extern int dash;       // edge-jump charge; the jump needs exactly 100
extern int wave;       // waves started in this game
extern int regentick;  // drawgun calls since the last regeneration step; kept across games

// Run at start-up, in this order, after the window opens: createtables empties every table
// and counter, the readers fill the texts, palette and waves, loadsounds loads wav/0..7.wav. A
// reader stops the program with a message naming its file when that file cannot be read.
void createtables();
void readtexts(const std::string& path);    // l.txt
void readpalette(const std::string& path);  // c.txt
void readtexts(kit::ReadStream& in);        // the same from an open stream
void readpalette(kit::ReadStream& in);
void readwaves(const std::string& path);  // m.txt
void loadsounds();

// Glyphraid's program-wide state and the functions that run it. Everything here lives from
// start-up to the end of the program; reset_globals puts it back for a fresh run.
#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "kit/audio.h"
#include "kit/image.h"
#include "kit/replay.h"
#include "kit/sparse_image.h"
#include "kit/stream.h"

// The screen is a grid of character cells; a cell's top-left pixel is (column * 8, row * 10).
struct CellSize {
    int x;
    int y;
};
constexpr CellSize cell_size{8, 10};
// The left pixel of a column and the top pixel of a row.
constexpr int column_x(int column) {
    return column * cell_size.x;
}
constexpr int row_y(int row) {
    return row * cell_size.y;
}
constexpr int max_column = 125;                               // last column of the grid
constexpr int max_row = 70;                                   // last row of the grid
constexpr int screen_width = (max_column + 1) * cell_size.x;  // 1008
constexpr int screen_height = (max_row + 1) * cell_size.y;    // 710
constexpr int last_enemy = 11;                                // enemies are 0..11
constexpr int bullet_slots = max_row / 2 + 1;                 // 36
constexpr int explosion_step = 20;  // ms between two explosion images of an enemy
constexpr int shot_interval = 100;  // ms that must pass between two volleys
constexpr int bullet_step = 10;     // ms that must pass between two steps up of a bullet

// One of the twelve enemies, falling in its own lane.
struct TEnemy {
    int row = 0;             // cell row of its centre; negative above the screen
    int column = 0;          // its lane; set by build and never changed
    int shape = 0;           // 0..3: picture and scoring rules
    std::vector<int> color;  // declared by the type, always empty, never read
    int speed = 0;           // ms between two steps down
    int time = 0;            // clock of the last step down
    int dead = 0;            // 0 alive, 1 exploding, 2 gone until it leaves the bottom
    int explosion_nr = 0;    // explosion image while dead is 1
    int explosion_time = 0;  // clock of the last explosion image change

    static std::shared_ptr<TEnemy> build(int index);  // the enemy of lane index, above the top
    void draw();                                      // draws it and moves it on by its timers
};

// A rising bullet; its column never changes.
struct TBullet {
    int row = 0;
    int column = 0;
    int time = 0;  // clock of the last step up; 0 when new

    static std::shared_ptr<TBullet> build(int column, int row);
    void draw(int index);  // draws it, steps it up, empties slot index once it left the top
};

// Images, all built at start-up.
extern kit::ImageRef backdrop_cell;  // one cell of background colour, handle top-left
extern std::array<kit::SparseImageRef, 4> star_images;
extern kit::ImageRef ship_image;
extern std::array<kit::ImageRef, 4> flame_images;  // 0 brightest .. 3 darkest
extern std::array<kit::ImageRef, 10> explosion_images;
extern kit::ImageRef bullet_image;
extern std::array<kit::ImageRef, 4> enemy_images;  // indexed by TEnemy::shape

extern std::array<int, 2> star_pair;  // star image fading out, star image fading in
extern int star_time;                 // clock when the current cross-fade began
extern int ship_column;               // 0..126
extern int ship_row;                  // 0..71
extern int flame_phase;               // 0..3, shared by every flame
extern int flame_time;
extern int last_shot;  // clock of the last volley
extern std::array<std::shared_ptr<TBullet>, bullet_slots> bullets;
extern std::array<std::shared_ptr<TEnemy>, last_enemy + 1> enemies;
extern std::array<kit::SoundRef, 4> sounds;  // music, volley, explosion, game over
extern kit::Channel music;
extern std::unique_ptr<kit::ReadStream> title_text;  // "t/i", open for the program's life

extern int now;  // the clock, read once at the start of every frame
extern int game_over;
extern int ship_explosion_nr;  // explosion image to draw over the ship next, -1 when none
extern int points;
extern int highscore;

// Milliseconds from t to now on the wrapping 32-bit clock. Counted without sign, so that a time
// of 0 (new bullets, enemies, the first volley) lies in the past even after the clock has passed
// 2^31 ms, 24.8 days after the machine started.
inline int64_t since(int t) {
    return static_cast<uint32_t>(static_cast<uint32_t>(now) - static_cast<uint32_t>(t));
}

// Sound pan for a column: -1 at the left edge, 1 at the right.
double pan_for(int column);

// main.cpp
void reset_globals();
kit::ImageRef art_image(const std::string& path, int red, int green, int blue);
void build_backdrop_cell();
void build_star_images();

// art.cpp
kit::ImageRef art_image(kit::ReadStream& file, int red, int green, int blue);

// screens.cpp
void title_line(int x, int y);
void boxed_text(const std::string& text, int x, int y);
void title_screen();
void leave_title();
void draw_frame();  // one frame's drawing and updates, everything before the present
void restart();
void pause_game();
void frame_loop();

// enemies.cpp
int new_speed_reduction();  // how much faster new enemies fall at the current score
void enemy_pass();

// ship.cpp
void flames(int kind, int column = 0, int row = 0);
void playing_step();

// highscore.cpp
void load_highscore();
int read_highscore(kit::ReadStream& file);
void save_highscore();
kit::ReplayState replay_state();  // what a replay checks (checksum.cpp)

// The title screen, the frame loop with its playing and game-over states, the restart with
// Enter and the pause with W.
#include <algorithm>

#include "glyphraid.h"
#include "kit/app.h"
#include "kit/audio.h"
#include "kit/clock.h"
#include "kit/draw.h"
#include "kit/font.h"
#include "kit/keys.h"
#include "kit/random.h"
#include "kit/text.h"
#include "kit/window.h"

constexpr int star_fade = 1500;  // ms one star field takes to fade into the next

// Without a title text file the title shows its pictures only. A line is kept only as far as
// a window's width of characters: no line starts left of the screen, so the rest is never seen.
void title_line(int x, int y) {
    if (!title_text) return;
    kit::draw_text(title_text->read_line_part(0, screen_width / kit::FONT_WIDTH).text, x, y);
}

// Text on a band of background cells that hides the stars behind it.
void boxed_text(const std::string& text, int x, int y) {
    kit::set_color(255, 255, 255);
    for (int i = 0; i < static_cast<int>(text.size()); ++i)
        kit::draw_image(*backdrop_cell, x + column_x(i), y);
    kit::draw_text(text, x, y);
}

// Draws and presents the one static title frame; texts come from "t/i", one line each.
void title_screen() {
    title_text = kit::ReadStream::open("t/i");
    title_line(column_x(33), row_y(8));
    title_line(column_x(32), row_y(9));
    kit::draw_image(*enemy_images[0], column_x(30), row_y(20));
    title_line(column_x(40), row_y(18));
    kit::draw_image(*enemy_images[1], column_x(30), row_y(30));
    title_line(column_x(44), row_y(30));
    kit::draw_image(*enemy_images[2], column_x(30), row_y(41));
    title_line(column_x(44), row_y(40));
    kit::draw_image(*enemy_images[3], column_x(30), row_y(52));
    title_line(column_x(40), row_y(50));
    title_line(column_x(43), row_y(52));
    title_line(column_x(28), screen_height - row_y(8));
    title_line(column_x(36), screen_height - row_y(5));
    kit::present();
}

// Enter hit while the sounds loaded starts at once; otherwise any key does, but Escape (hit then
// or now) ends the program, as the title says. Then the music.
void leave_title() {
    if (kit::key_hit(kit::KEY_ESCAPE)) kit::end_program();
    if (!kit::key_hit(kit::KEY_ENTER) && kit::wait_key() == kit::KEY_ESCAPE) kit::end_program();
    kit::flush_keys();
    music = kit::play_sound(sounds[0]);
    kit::replay_game_started();
}

// The star fields cross-fade one into the next, cycling through all four.
static void draw_stars() {
    double t = std::min(1.0, since(star_time) / static_cast<double>(star_fade));
    kit::draw_cross_fade(*star_images[star_pair[0]], *star_images[star_pair[1]], t, 0, 0);
    if (t >= 1) {
        star_pair[0] = star_pair[1];
        star_pair[1] = (star_pair[1] + 1) % 4;
        star_time = now;
    }
    kit::set_alpha(1);
}

static void draw_game_over() {
    if (ship_explosion_nr > -1) {
        kit::draw_image(*explosion_images[ship_explosion_nr], column_x(ship_column),
                        row_y(ship_row));
        if (++ship_explosion_nr == 10) ship_explosion_nr = -1;
    }
    if (kit::key_hit(kit::KEY_ENTER)) restart();
    if (points > highscore) {
        boxed_text(
            "Bravo!  Mit " + kit::to_text(points) + " Punkten hast du einen neuen Highscore!",
            column_x(34), row_y(max_row / 2));
    } else {
        boxed_text("Du hast " + kit::to_text(points) + " Punkte erreicht!", column_x(48),
                   row_y(max_row / 2));
    }
    boxed_text("Neustart mit Enter bzw. Return!", column_x(46), row_y(max_row / 2 + 3));
}

void draw_frame() {
    kit::cls();
    now = kit::millisecs();
    draw_stars();
    enemy_pass();
    if (!game_over) {
        playing_step();
        boxed_text(kit::to_text(points) + " Punkte", column_x(60), screen_height - row_y(2));
        if (!kit::channel_playing(music)) music = kit::play_sound(sounds[0]);
    } else {
        draw_game_over();
    }
}

void restart() {
    if (points > highscore) highscore = points;
    points = 0;
    ship_column = max_column / 2;
    ship_row = max_row * 3 / 4;
    game_over = 0;
    ship_explosion_nr = -1;
    bullets = {};
    for (auto& enemy : enemies) {
        // Up to 125 rows above the top (the grid's column count), further than at start-up.
        enemy->row = -kit::random_int(2, max_column);
        int m = new_speed_reduction();
        enemy->speed = kit::random_int(80 - m, 120 - m);
        enemy->shape = kit::random_int(0, 3);
        enemy->dead = 0;
        enemy->explosion_nr = 0;
    }
    kit::resume_channel(music);
    kit::flush_keys();
    kit::replay_game_started();
}

// Draws the cell grid over the frame just presented and waits for a key.
void pause_game() {
    kit::pause_channel(music);
    kit::set_color(64, 64, 128);
    for (int i = 0; i <= max_row; ++i) kit::draw_rect(0, row_y(i) + 1, screen_width, 1);
    for (int i = 0; i <= max_column; ++i) kit::draw_rect(column_x(i), 0, 1, screen_height);
    kit::present();
    kit::wait_key();
    if (!game_over) kit::resume_channel(music);
}

void frame_loop() {
    for (;;) {
        draw_frame();
        kit::present();
        if (kit::key_down(kit::KEY_W)) pause_game();
        kit::set_color(255, 255, 255);
        if (kit::key_down(kit::KEY_ESCAPE)) kit::end_program();
    }
}

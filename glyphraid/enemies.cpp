// The twelve enemies: their lanes, their fall and return, their explosions and the crash test
// that ends a game.
#include <algorithm>

#include "glyphraid.h"
#include "kit/draw.h"
#include "kit/image.h"
#include "kit/keys.h"
#include "kit/random.h"

int new_speed_reduction() {
    // Multiplied with 32-bit wrap-around, as the game's integers are, so a huge score stays
    // defined behaviour.
    int scaled = static_cast<int>(static_cast<uint32_t>(std::max(0, points)) * 70u);
    return std::min(70, scaled / 2000);
}

std::shared_ptr<TEnemy> TEnemy::build(int index) {
    auto enemy = std::make_shared<TEnemy>();
    // Twelve lanes spread over the grid: columns 5, 15, 26, ..., 119.
    enemy->column = static_cast<int>(1.0 * (index + 0.5) * max_column / (last_enemy + 1));
    enemy->row = -kit::random_int(2, max_row);
    enemy->speed = kit::random_int(80, 120);
    enemy->shape = kit::random_int(0, 3);
    return enemy;
}

void TEnemy::draw() {
    int x = column_x(column);
    int y = row_y(row);
    if (dead == 1) {
        kit::draw_image(*explosion_images[explosion_nr], x, y);
        if (since(explosion_time) > explosion_step) {
            explosion_time = now;
            if (++explosion_nr == 10) {
                explosion_nr = 0;
                dead = 2;
            }
        }
        return;
    }
    if (dead == 0) {
        kit::draw_image(*enemy_images[shape], x, y);
        flames(4, column, row - 3);
    }
    if (since(time) > speed) {
        ++row;
        time = now;
        // Back above the top with a new shape and a speed that grows with the score.
        if (row > max_row + 3 && !game_over) {
            row = -kit::random_int(2, 8);
            int m = new_speed_reduction();
            speed = kit::random_int(80 - m, 120 - m);
            shape = kit::random_int(0, 3);
            dead = 0;
            explosion_nr = 0;
        }
    }
}

static void crash(TEnemy& enemy) {
    kit::pause_channel(music);
    kit::Channel boom = kit::play_sound(sounds[2]);
    kit::set_channel_pan(boom, pan_for(enemy.column));
    kit::play_sound(sounds[3]);
    enemy.dead = 1;
    enemy.explosion_time = now;
    game_over = 1;
    ship_explosion_nr = 0;
    kit::flush_keys();  // only a fresh Enter restarts
    kit::replay_game_ended();
}

// Each enemy is tested right after its own draw, so of two enemies touching the ship in one
// frame only the lower-indexed one explodes.
void enemy_pass() {
    for (auto& enemy : enemies) {
        enemy->draw();
        if (game_over || enemy->dead != 0) continue;
        if (kit::images_collide(*ship_image, column_x(ship_column), row_y(ship_row),
                                *enemy_images[enemy->shape], column_x(enemy->column),
                                row_y(enemy->row)))
            crash(*enemy);
    }
}

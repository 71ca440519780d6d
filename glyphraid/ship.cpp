// The ship with its flames, the volleys of two bullets, and the hits that change the score.
#include <cstdlib>

#include "glyphraid.h"
#include "kit/audio.h"
#include "kit/draw.h"
#include "kit/image.h"
#include "kit/keys.h"

constexpr int flame_step = 60;  // ms between two steps of the flickering flames

// Draws an image centred on the cell (column, row).
static void draw_at_cell(const kit::ImageRef& image, int column, int row) {
    kit::draw_image(*image, column_x(column), row_y(row));
}

// Kinds 0..3 are the ship's flames opposite its move (up, left, right, down); kind 4 is the
// flame above an enemy, at the cell given.
void flames(int kind, int column, int row) {
    for (int k = 0; k < 4; ++k) {
        int o = (flame_phase + k) % 4;
        switch (kind) {
            case 0:
                draw_at_cell(flame_images[k], ship_column, ship_row + 5 + o);
                break;
            case 1:
                draw_at_cell(flame_images[k], ship_column + 9 + o, ship_row + 1);
                break;
            case 2:
                draw_at_cell(flame_images[k], ship_column - 9 - o, ship_row + 1);
                break;
            case 3:
                draw_at_cell(flame_images[k], ship_column, ship_row - 7 - o);
                break;
            default:
                draw_at_cell(flame_images[(k + 2) % 4], column, row - o);
                break;
        }
    }
    if (since(flame_time) > flame_step) {
        flame_phase = (flame_phase + 1) % 4;
        flame_time = now;
    }
}

std::shared_ptr<TBullet> TBullet::build(int column, int row) {
    auto bullet = std::make_shared<TBullet>();
    bullet->column = column;
    bullet->row = row;
    return bullet;
}

void TBullet::draw(int index) {
    draw_at_cell(bullet_image, column, row);
    if (since(time) > bullet_step) {
        --row;
        time = now;
        if (row < -3) bullets[index].reset();
    }
}

static void steer_ship() {
    if (kit::key_down(kit::KEY_LEFT)) {
        if (--ship_column < 0)
            ship_column = 0;
        else
            flames(1);
    } else if (kit::key_down(kit::KEY_RIGHT)) {
        if (++ship_column > max_column + 1)
            ship_column = max_column + 1;
        else
            flames(2);
    }
    if (kit::key_down(kit::KEY_UP)) {
        if (--ship_row < 0)
            ship_row = 0;
        else
            flames(0);
    } else if (kit::key_down(kit::KEY_DOWN)) {
        if (++ship_row > max_row + 1)
            ship_row = max_row + 1;
        else
            flames(3);
    }
}

// Two bullets four columns left and right of the ship. The slot search gives up at 33, so a
// full array has its slots 33 and 34 replaced; the second bullet always overwrites slot i + 1.
static void fire_volley() {
    int i = 0;
    while (bullets[i] && i < max_row / 2 - 2) ++i;
    bullets[i] = TBullet::build(ship_column - 4, ship_row - 4);
    bullets[i + 1] = TBullet::build(ship_column + 4, ship_row - 4);
    kit::Channel shot = kit::play_sound(sounds[1]);
    kit::set_channel_pan(shot, pan_for(ship_column));
    last_shot = now;
}

// A bullet reaches only the first enemy whose lane it is in; the lanes lie 10 or 11 columns
// apart, so that is the only one it could touch.
static void hit_test(const TBullet& bullet) {
    for (auto& enemy : enemies) {
        int reach = enemy->shape == 3 ? 5 : 4;
        if (std::abs(enemy->column - bullet.column) >= reach) continue;
        if (enemy->shape == 0 || enemy->dead != 0 || std::abs(bullet.row - enemy->row) >= 3) return;
        kit::Channel boom = kit::play_sound(sounds[2]);
        kit::set_channel_pan(boom, pan_for(enemy->column));
        enemy->dead = 1;
        enemy->explosion_time = now;
        static constexpr int shape_points[4] = {0, 10, 30, -40};
        points += shape_points[enemy->shape];
        return;
    }
}

void playing_step() {
    draw_at_cell(ship_image, ship_column, ship_row);
    steer_ship();
    if (kit::key_down(kit::KEY_SPACE) && since(last_shot) > shot_interval) fire_volley();
    for (int i = 0; i < bullet_slots; ++i) {
        auto bullet = bullets[i];  // kept alive while its draw empties the slot
        if (!bullet) continue;
        bullet->draw(i);
        if (bullets[i] == bullet) hit_test(*bullet);
    }
}

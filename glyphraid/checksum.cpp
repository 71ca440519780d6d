// Glyphraid's state as a replay checks it: the ship, the bullets, the enemies, the star fields'
// turn and the clock readings kept, the score. The saved best score is left out: another copy
// of the game may raise it in the file while this one plays, and it shapes only a message.
#include "glyphraid.h"
#include "kit/replay.h"

namespace {

struct Hash {
    uint32_t h = 2166136261u;
    void number(int v) {
        const unsigned char* p = reinterpret_cast<const unsigned char*>(&v);
        for (size_t i = 0; i < sizeof v; ++i) h = (h ^ p[i]) * 16777619u;
    }
};

}  // namespace

kit::ReplayState replay_state() {
    Hash h;
    for (int v : {star_pair[0], star_pair[1], star_time, ship_column, ship_row, flame_phase,
                  flame_time, last_shot, now, game_over, ship_explosion_nr, points})
        h.number(v);
    for (const auto& bullet : bullets) {
        h.number(bullet ? 1 : 0);
        if (bullet)
            for (int v : {bullet->row, bullet->column, bullet->time}) h.number(v);
    }
    for (const auto& enemy : enemies) {
        h.number(enemy ? 1 : 0);
        if (enemy)
            for (int v : {enemy->row, enemy->column, enemy->shape, enemy->speed, enemy->time,
                          enemy->dead, enemy->explosion_nr, enemy->explosion_time})
                h.number(v);
    }
    return {h.h, points, 0};
}

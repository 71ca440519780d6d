// A scripted player: picks the monster nearest to the gun, walks under it and fires; by its
// profile it also leads the target, steps aside from falling shots, dashes and catches pickups.
// It reads the game's lists and values directly, through a delay line of pictures, and never
// draws from the game's random generator.
#include "player.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>

#include "actors/mon.h"
#include "actors/ticle.h"
#include "kit/headless.h"
#include "kit/keys.h"
#include "tables.h"

namespace {

constexpr int kLookahead = 30;   // frames of falling shots a dodging player looks ahead
constexpr int kCatchSlack = 20;  // frames to spare before a player leaves its target for a pickup

// A monster's position n frames on, bouncing off the bounds as the game does (the small random
// wander of its speed left out).
double drift(double v, double d, double lo, double hi, int n) {
    for (int i = 0; i < n; ++i) {
        v += d;
        if (v > hi || v < lo) d = -d;
    }
    return v;
}

}  // namespace

Player::Player(const Profile& profile, unsigned seed)
    : profile_(profile), rng_(seed), delay_((profile.reaction_ms * 60 + 500) / 1000) {}

// The gun column from which slot 0's shot meets m in the middle of its hit zone; a leading
// player aims where m will be once the shot has climbed to it.
int Player::aimcolumn(const Thing& m, int age) const {
    double x = m.x;
    if (profile_.leads) {
        int climb = 1;
        while (climb < 80 && 34 - 0.5 * climb > drift(m.y, m.yd, 2, 12, age + climb) + 4) ++climb;
        x = drift(m.x, m.xd, 3, 59, age + climb + 1);
    }
    return static_cast<int>(std::floor(x - 3)) + error_;
}

// A column to walk to for the pickup that lands soonest, when it is time to go; else goal.
int Player::catchgoal(const Picture& seen, int age, int goal) const {
    int best = INT_MAX;
    for (const Thing& p : seen.pickups) {
        double y = p.y + p.yd * age;
        int arrive = static_cast<int>((33 - y) / p.yd);
        // Caught while x > px - 3 and x < px + 12, so px from x - 11 to x + 2 (rounded in).
        int lo = std::max(0, static_cast<int>(std::floor(p.x)) - 11);
        int hi = std::min(52, static_cast<int>(std::ceil(p.x)) + 2);
        if (lo > hi) continue;
        int to = std::clamp(goal, lo, hi);
        int walk = std::abs(to - px);
        if (arrive < 0 || walk > arrive || arrive - walk > kCatchSlack || arrive >= best) continue;
        best = arrive;
        goal = to;
    }
    return goal;
}

// Falling shots that would reach the gun if it walked to column move (or jumped to that edge)
// and stayed there.
int Player::hits(int move, bool jump, const Picture& seen, int age) const {
    // The shield covers more than the gun while it holds; a margin for the frame's move order.
    double left = shield > 9 ? 3.5 : 1.5, right = shield > 9 ? 11.5 : 10.5;
    int count = 0;
    for (const Thing& s : seen.shots) {
        for (int t = 1; t <= kLookahead; ++t) {
            double y = s.y + s.yd * (age + t);
            if (y <= 33) continue;
            if (y > 36.5) break;
            int p = jump ? move : px + std::clamp(move - px, -t, t);
            if (s.x > p - left && s.x < p + right) {
                ++count;
                break;
            }
        }
    }
    return count;
}

void Player::decide(int next) {
    Picture now;
    for (const auto& m : mons.to_vector()) now.mons.push_back({m->x, m->y, m->xd, m->yd});
    for (const auto& t : ticles.to_vector()) {
        if (t->dmg <= 0 || t->yd <= 0) continue;
        (t->ch == "|" ? now.shots : now.pickups).push_back({t->x, t->y, t->xd, t->yd});
    }
    pictures_.push_back(std::move(now));
    while (static_cast<int>(pictures_.size()) > delay_ + 1) pictures_.pop_front();
    const Picture& seen = pictures_.front();
    int age = static_cast<int>(pictures_.size()) - 1;  // frames since that picture

    // The target: the monster the gun reaches soonest.
    int goal = px;
    bool target = false;
    for (const Thing& m : seen.mons) {
        int aim = std::clamp(aimcolumn(m, age), 0, 52);
        if (!target || std::abs(aim - px) < std::abs(goal - px)) goal = aim;
        target = true;
    }
    int aim = goal;
    if (profile_.catches) goal = catchgoal(seen, age, goal);

    // Walk to the goal, unless a dodging player sees a shot coming there: then it stands still,
    // walks on to one side or dashes to an edge, whichever meets the fewest shots, nearest the
    // goal among equals.
    int to = goal;
    bool jump = false;
    if (profile_.dodges && hits(goal, false, seen, age) > 0) {
        int fewest = INT_MAX;
        for (int c : {goal, px, 0, 52}) {
            int h = hits(c, false, seen, age);
            if (h < fewest || (h == fewest && std::abs(c - goal) < std::abs(to - goal))) {
                fewest = h;
                to = c;
            }
        }
        for (int edge : {0, 52}) {
            if (fewest > 0 && profile_.dashes && dash == 100 &&
                hits(edge, true, seen, age) < fewest) {
                fewest = hits(edge, true, seen, age);
                to = edge;
                jump = true;
            }
        }
    }
    int step = to < px ? -1 : to > px ? 1 : 0;
    keys_.want(next, kit::KEY_LEFT, step < 0);
    keys_.want(next, kit::KEY_RIGHT, step > 0);
    keys_.want(next, kit::KEY_LSHIFT, jump);

    // Fire when slot 0 will stand under the aim after this frame's step.
    int after = jump ? to : std::clamp(px + step, 0, 52);
    if (target && std::abs(aim - after) <= 1 && next - lastfire_ >= profile_.fire_gap) {
        kit::headless::tap(next, kit::KEY_LCONTROL);
        lastfire_ = next;
        std::uniform_int_distribution<int> error(-profile_.aim_error, profile_.aim_error);
        error_ = error(rng_);
    }
}

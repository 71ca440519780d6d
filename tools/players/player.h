// Scripted Gridsiege players, for the balance tool, the tests and the README pictures: each looks
// at the game after a frame, as a person would with some delay, and sets the keys of the next
// frame.
#pragma once
#include <deque>
#include <random>
#include <vector>

#include "held_keys.h"

// How one kind of player plays, in a few numbers.
struct Profile {
    const char* name;
    int reaction_ms;  // age of the picture the player acts on
    int aim_error;    // columns off target, drawn afresh for each volley: -aim_error..aim_error
    int fire_gap;     // frames between two presses of the fire key, at the fastest
    bool leads;       // aims where the target will be when the shot arrives
    bool dodges;      // steps aside from falling shots
    bool dashes;      // jumps to an edge when stepping aside is not enough
    bool catches;     // walks under falling pickups
};

inline const Profile kProfiles[] = {
    // name      reaction ms  aim error  fire gap  leads  dodges dashes catches
    {"newcomer", 200, 3, 12, false, false, false, false},
    {"casual", 200, 3, 12, false, false, false, true},
    {"expert", 150, 1, 8, true, true, true, true},
};
inline const Profile& kNewcomer = kProfiles[0];
inline const Profile& kExpert = kProfiles[2];

class Player {
  public:
    Player(const Profile& profile, unsigned seed);
    // Called after frame next - 1 was presented: reads the game and scripts frame next.
    void decide(int next);

  private:
    struct Thing {
        double x, y, xd, yd;
    };
    struct Picture {
        std::vector<Thing> mons, shots, pickups;
    };

    int aimcolumn(const Thing& m, int age) const;
    int catchgoal(const Picture& seen, int age, int goal) const;
    int hits(int move, bool jump, const Picture& seen, int age) const;

    Profile profile_;
    std::mt19937 rng_;
    int delay_;  // reaction time in frames
    std::deque<Picture> pictures_;
    int error_ = 0;  // aim error of the next volley
    int lastfire_ = -1000;
    HeldKeys keys_;
};

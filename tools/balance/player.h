// Scripted Gridsiege players for the balance tool: each looks at the game after a frame, as a
// person would with some delay, and sets the keys of the next frame.
#pragma once
#include <deque>
#include <random>
#include <vector>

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
    void hold(int frame, int key, bool& held, bool want);

    Profile profile_;
    std::mt19937 rng_;
    int delay_;  // reaction time in frames
    std::deque<Picture> pictures_;
    int error_ = 0;  // aim error of the next volley
    int lastfire_ = -1000;
    bool held_[3] = {};  // left, right, left shift
};

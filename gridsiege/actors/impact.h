// Collisions and their consequences.
#pragma once

struct Ticle;

// What a moving particle can run into, the kind given to impact.
constexpr int HIT_GUN = 1;       // a falling shot: against the shield, then the gun
constexpr int HIT_MONS = 2;      // a rising shot: against the monsters (any other kind too)
constexpr int CATCH_PICKUP = 3;  // a falling letter: caught by the gun

void impact(Ticle& t, int kind);

// Collisions and their consequences.
#pragma once

struct Ticle;

// kind 1: falling shot against the gun; 3: falling pickup against the gun;
// any other: rising shot against the monsters.
void impact(Ticle& t, int kind);

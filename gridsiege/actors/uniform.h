// U(a, b): the actors' random draw, a real from the smaller bound (included) to the larger.
// Every draw goes through the kit's one generator, so their order is part of the game.
#pragma once
#include "kit/random.h"

inline double U(double a, double b) {
    return kit::random_real(a, b);
}

// The program's one random generator: the minimal-standard Lehmer generator, state 4660 at start.
#pragma once

namespace kit {

void seed_random(int seed);  // state = seed & 0x7FFFFFFF, 4660 when that is 0 or 2^31 - 1
int random_state();
double random_unit();                    // [0, 1), two steps of the generator
double random_real(double a, double b);  // from the smaller bound (included) to the larger
int random_int(int a, int b);            // smaller bound + trunc(r * (|b - a| + 1)), both included

}  // namespace kit

// The program's one random generator: the minimal-standard Lehmer generator.
#include "kit/random.h"

#include <cstdint>
#include <cstdlib>

namespace kit {

namespace {

constexpr uint32_t kModulus = 2147483647u;  // 2^31 - 1
constexpr uint32_t kInitial = 4660;
uint32_t state = kInitial;

uint32_t step() {
    state = static_cast<uint32_t>(uint64_t{48271} * state % kModulus);
    return state;
}

}  // namespace

void seed_random(int seed) {
    uint32_t s = static_cast<uint32_t>(seed) & 0x7FFFFFFFu;
    // 0 and the modulus itself would leave the generator stuck at 0.
    state = (s == 0 || s == kModulus) ? kInitial : s;
}

int random_state() {
    return static_cast<int>(state);
}

double random_unit() {
    uint32_t s1 = step();
    uint32_t s2 = step();
    return (static_cast<double>(s1 & 0x1FFFFFFCu) +
            static_cast<double>(s2 & 0x1FFFFFF8u) / 134217728.0) /  // 2^27
           536870912.0;                                             // 2^29
}

double random_real(double a, double b) {
    double r = random_unit();
    return b > a ? a + r * (b - a) : b + r * (a - b);
}

int random_int(int a, int b) {
    double r = random_unit();
    int64_t low = a < b ? a : b;
    int64_t span = std::llabs(int64_t{b} - int64_t{a}) + 1;
    return static_cast<int>(low + static_cast<int64_t>(r * static_cast<double>(span)));
}

}  // namespace kit

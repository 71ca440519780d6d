// The program's one random generator: the minimal-standard Lehmer generator.
#include "kit/random.h"

#include <cstdint>
#include <cstdlib>

namespace kit {

namespace {

constexpr uint32_t kModulus = 2147483647u;  // 2^31 - 1
constexpr uint32_t kInitial = 4660;
uint32_t state = kInitial;

// a * s mod 2^31 - 1 for s in 1 .. 2^31 - 2 and a * s below 2^62, without a division: 2^31 is 1
// modulo 2^31 - 1, so the bits above the 31st add to the low 31, and one subtraction at most is
// left (the result is never 0 nor the modulus, as the modulus is prime).
uint32_t mul_mod(uint64_t a, uint32_t s) {
    uint64_t x = a * s;
    uint64_t r = (x & kModulus) + (x >> 31);
    return static_cast<uint32_t>(r >= kModulus ? r - kModulus : r);
}

// A real in [0, 1) from the next two states. The second is 48271^2 s mod 2^31 - 1 (182605794 s),
// from the current state as the first is, so that neither product waits for the other.
inline double unit() {
    uint32_t s1 = mul_mod(48271, state);
    uint32_t s2 = mul_mod(182605794, state);
    state = s2;
    return (static_cast<double>(s1 & 0x1FFFFFFCu) +
            static_cast<double>(s2 & 0x1FFFFFF8u) / 134217728.0) /  // 2^27
           536870912.0;                                             // 2^29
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
    return unit();
}

double random_real(double a, double b) {
    double r = unit();
    return b > a ? a + r * (b - a) : b + r * (a - b);
}

int random_int(int a, int b) {
    double r = unit();
    int64_t low = a < b ? a : b;
    int64_t span = std::llabs(int64_t{b} - int64_t{a}) + 1;
    return static_cast<int>(low + static_cast<int64_t>(r * static_cast<double>(span)));
}

}  // namespace kit

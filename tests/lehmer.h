// The kit's random generator written out again, to predict what a sequence of draws must give:
// the minimal-standard Lehmer step s = 48271 s mod (2^31 - 1), seeded as the kit seeds it; a real
// in [0, 1) from two steps; U(a, b) from the smaller bound (included) to the larger; and a whole
// number with both bounds included.
#pragma once
#include <algorithm>
#include <cstdint>
#include <cstdlib>

class Lehmer {
  public:
    static constexpr int64_t modulus = 2147483647;  // 2^31 - 1

    explicit Lehmer(int64_t seed) : s_(seed & 0x7FFFFFFF) {
        if (s_ == 0 || s_ == modulus) s_ = 4660;  // seeds the step would never leave
    }
    int state() const { return static_cast<int>(s_); }

    int64_t step() { return s_ = s_ * 48271 % modulus; }
    double real() {
        int64_t s1 = step();
        int64_t s2 = step();
        return (double(s1 & 0x1FFFFFFC) + double(s2 & 0x1FFFFFF8) / 134217728.0) / 536870912.0;
    }
    double real(double a, double b) {
        double r = real();
        return b > a ? a + r * (b - a) : b + r * (a - b);
    }
    int integer(int a, int b) {
        return std::min(a, b) + static_cast<int>(real() * (std::abs(b - a) + 1));
    }
    void skip(int reals) {
        for (int i = 0; i < reals; ++i) real();
    }

  private:
    int64_t s_;
};

// Steps the generator made to get from state a to state b (-1 when more than limit).
inline int random_steps(int a, int b, int limit = 100000) {
    int64_t s = a;
    for (int n = 0; n <= limit; ++n) {
        if (s == b) return n;
        s = s * 48271 % Lehmer::modulus;
    }
    return -1;
}

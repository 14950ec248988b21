#pragma once
// The seeded random source. Our own generator and conversions (not <random>'s
// distributions, whose results differ between standard libraries), so a run
// with a given seed repeats exactly everywhere.
#include <cstdint>

namespace hh {

class Random {
public:
    explicit Random(uint64_t seed = 1) { Seed(seed); }
    void Seed(uint64_t seed);

    uint32_t NextU32();
    /// Uniform float in [a, b], both ends included.
    float Range(float a, float b);
    /// Uniform integer in [a, b): b itself never comes. Returns a when b <= a.
    int Range(int a, int b);
    /// Uniform float in [0, 1).
    float Value();

private:
    uint64_t state_ = 0;
    uint64_t inc_ = 0;
};

}  // namespace hh

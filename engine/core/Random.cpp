#include "engine/core/Random.h"

namespace hh {

// PCG32 (XSH RR): small state, good statistics, defined output for a seed.
void Random::Seed(uint64_t seed) {
    state_ = 0;
    inc_ = (seed << 1u) | 1u;
    NextU32();
    state_ += seed ^ 0x853c49e6748fea9bULL;
    NextU32();
}

uint32_t Random::NextU32() {
    uint64_t old = state_;
    state_ = old * 6364136223846793005ULL + inc_;
    auto xorshifted = static_cast<uint32_t>(((old >> 18u) ^ old) >> 27u);
    auto rot = static_cast<uint32_t>(old >> 59u);
    return (xorshifted >> rot) | (xorshifted << ((32u - rot) & 31u));
}

float Random::Value() { return static_cast<float>(NextU32() >> 8) * (1.0f / 16777216.0f); }

float Random::Range(float a, float b) {
    // 24 bits over [0, 1] inclusive so that b itself can come, as callers expect
    float t = static_cast<float>(NextU32() >> 8) * (1.0f / 16777215.0f);
    return a + (b - a) * t;
}

int Random::Range(int a, int b) {
    if (b <= a) return a;
    auto span = static_cast<uint64_t>(static_cast<int64_t>(b) - a);
    // Lemire's multiply-shift with rejection: unbiased for any span
    uint64_t m = static_cast<uint64_t>(NextU32()) * span;
    auto low = static_cast<uint32_t>(m);
    if (low < span) {
        auto threshold = static_cast<uint32_t>((0x100000000ULL - span) % span);
        while (low < threshold) {
            m = static_cast<uint64_t>(NextU32()) * span;
            low = static_cast<uint32_t>(m);
        }
    }
    return a + static_cast<int>(m >> 32);
}

}  // namespace hh

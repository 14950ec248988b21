#pragma once
// The small parts the synthesised clips are made of: seeded noise, filters, damped modes,
// oscillators, delays and a reverb. A toolkit like Math.h: plain structs working sample by sample
// in float, no allocation after construction, the same numbers on every machine for a seed.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <vector>

namespace hh::dsp {

inline constexpr float kPi = 3.14159265358979f;
inline constexpr float kTwoPi = 6.28318530717959f;

// splitmix64: tiny, fast, well mixed, and defined bit for bit (unlike std:: distributions).
class Rng {
public:
    explicit Rng(std::uint64_t seed) : state(seed) {}
    std::uint64_t Next() {
        std::uint64_t z = (state += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    float Uniform() { return static_cast<float>(Next() >> 40) * (1.0f / 16777216.0f); }  // [0, 1)
    float Bipolar() { return Uniform() * 2.0f - 1.0f; }                                  // [-1, 1)
    float Range(float lo, float hi) { return lo + (hi - lo) * Uniform(); }
    int Below(int n) { return n <= 0 ? 0 : static_cast<int>(Next() % static_cast<std::uint64_t>(n)); }
    bool Chance(float p) { return Uniform() < p; }

private:
    std::uint64_t state;
};

// Names and clip seeds: FNV-1a, so a clip's sound depends on its name, not on generation order.
inline std::uint64_t Hash(const char* text, std::uint64_t salt = 0) {
    std::uint64_t h = 1469598103934665603ull ^ salt;
    for (; *text; ++text) h = (h ^ static_cast<unsigned char>(*text)) * 1099511628211ull;
    return h;
}

inline float MidiToHz(float note) {
    return 440.0f * std::exp2((note - 69.0f) / 12.0f);
}
inline float DbToGain(float db) {
    return std::pow(10.0f, db / 20.0f);
}

// ---------------------------------------------------------------- envelopes

// 0 before t = 0, a linear rise over `attack` seconds, then an exponential fall with time constant
// `decay` seconds (about 1/e per `decay`).
inline float AttackDecay(float t, float attack, float decay) {
    if (t < 0.0f) return 0.0f;
    if (t < attack) return t / attack;
    return std::exp(-(t - attack) / decay);
}

// A raised-cosine hump over [0, length]: 0 at both ends, 1 in the middle.
inline float Hump(float t, float length) {
    if (t <= 0.0f || t >= length) return 0.0f;
    return 0.5f - 0.5f * std::cos(kTwoPi * t / length);
}

// Linear attack, hold at 1, linear release; `length` includes the release. For pads and strings.
inline float AttackRelease(float t, float length, float attack, float release) {
    if (t <= 0.0f || t >= length) return 0.0f;
    float g = 1.0f;
    if (t < attack) g = t / attack;
    if (t > length - release) g = std::min(g, (length - t) / release);
    return g;
}

inline float SmoothStep(float x) {
    x = std::clamp(x, 0.0f, 1.0f);
    return x * x * (3.0f - 2.0f * x);
}

// ---------------------------------------------------------------- filters

// One-pole low-pass (and high-pass as its complement): 6 dB/octave smoothing.
struct OnePole {
    float a = 1.0f;
    float z = 0.0f;
    void SetCutoff(float hz, float sampleRate) { a = 1.0f - std::exp(-kTwoPi * hz / sampleRate); }
    float Low(float x) { return z += a * (x - z); }
    float High(float x) { return x - Low(x); }
};

// RBJ-cookbook biquad in transposed direct form II.
struct Biquad {
    float b0 = 1, b1 = 0, b2 = 0, a1 = 0, a2 = 0;
    float z1 = 0, z2 = 0;

    float Process(float x) {
        const float y = b0 * x + z1;
        z1 = b1 * x - a1 * y + z2;
        z2 = b2 * x - a2 * y;
        return y;
    }

    static Biquad Make(float b0, float b1, float b2, float a0, float a1, float a2) {
        Biquad q;
        q.b0 = b0 / a0;
        q.b1 = b1 / a0;
        q.b2 = b2 / a0;
        q.a1 = a1 / a0;
        q.a2 = a2 / a0;
        return q;
    }
    static Biquad Lowpass(float hz, float q, float sampleRate) {
        const float w = kTwoPi * std::min(hz, 0.45f * sampleRate) / sampleRate;
        const float c = std::cos(w), alpha = std::sin(w) / (2.0f * q);
        return Make((1 - c) / 2, 1 - c, (1 - c) / 2, 1 + alpha, -2 * c, 1 - alpha);
    }
    static Biquad Highpass(float hz, float q, float sampleRate) {
        const float w = kTwoPi * std::min(hz, 0.45f * sampleRate) / sampleRate;
        const float c = std::cos(w), alpha = std::sin(w) / (2.0f * q);
        return Make((1 + c) / 2, -(1 + c), (1 + c) / 2, 1 + alpha, -2 * c, 1 - alpha);
    }
    // Band-pass with 0 dB at the centre: a resonator whose ring lasts longer as q rises.
    static Biquad Bandpass(float hz, float q, float sampleRate) {
        const float w = kTwoPi * std::min(hz, 0.45f * sampleRate) / sampleRate;
        const float c = std::cos(w), alpha = std::sin(w) / (2.0f * q);
        return Make(alpha, 0, -alpha, 1 + alpha, -2 * c, 1 - alpha);
    }
    static Biquad Peak(float hz, float q, float gainDb, float sampleRate) {
        const float w = kTwoPi * std::min(hz, 0.45f * sampleRate) / sampleRate;
        const float c = std::cos(w), alpha = std::sin(w) / (2.0f * q);
        const float a = std::pow(10.0f, gainDb / 40.0f);
        return Make(1 + alpha * a, -2 * c, 1 - alpha * a, 1 + alpha / a, -2 * c, 1 - alpha / a);
    }
};

// State-variable filter (trapezoidal, stays stable while its cutoff moves): low, band and high
// outputs at once. Set the cutoff every few samples when sweeping; tan() is the costly part.
struct Svf {
    float a1 = 1, a2 = 0, a3 = 0, k = 1.4f;
    float ic1 = 0, ic2 = 0;
    float low = 0, band = 0, high = 0;

    void Set(float hz, float q, float sampleRate) {
        const float g = std::tan(kPi * std::clamp(hz, 5.0f, 0.45f * sampleRate) / sampleRate);
        k = 1.0f / q;
        a1 = 1.0f / (1.0f + g * (g + k));
        a2 = g * a1;
        a3 = g * a2;
    }
    void Process(float x) {
        const float v3 = x - ic2;
        const float v1 = a1 * ic1 + a2 * v3;
        const float v2 = ic2 + a2 * ic1 + a3 * v3;
        ic1 = 2.0f * v1 - ic1;
        ic2 = 2.0f * v2 - ic2;
        low = v2;
        band = v1;
        high = x - k * v1 - v2;
    }
};

// A struck mode: amplitude * e^(-t/decay) * sin(2 pi f t), by complex rotation (exact, one
// multiply per sample, starts at 0 so it never clicks).
struct DampedMode {
    float re = 0, im = 0, cr = 1, ci = 0;
    DampedMode() = default;
    DampedMode(float hz, float decaySeconds, float amplitude, float sampleRate) {
        const float r = std::exp(-1.0f / (decaySeconds * sampleRate));
        const float w = kTwoPi * hz / sampleRate;
        cr = r * std::cos(w);
        ci = r * std::sin(w);
        re = amplitude;
    }
    float Next() {
        const float out = im;
        const float nr = re * cr - im * ci;
        im = re * ci + im * cr;
        re = nr;
        return out;
    }
};

// ---------------------------------------------------------------- oscillators

// Band-limited sawtooth (polyBLEP): phase in [0, 1), advanced by hz / sampleRate per sample.
struct Saw {
    double phase = 0.0;
    float Next(double increment) {
        const float t = static_cast<float>(phase);
        const float dt = static_cast<float>(increment);
        float v = 2.0f * t - 1.0f;
        if (t < dt) {
            const float x = t / dt;
            v -= x + x - x * x - 1.0f;
        } else if (t > 1.0f - dt) {
            const float x = (t - 1.0f) / dt;
            v -= x * x + x + x + 1.0f;
        }
        phase += increment;
        if (phase >= 1.0) phase -= 1.0;
        return v;
    }
};

// ---------------------------------------------------------------- delays and reverb

// A ring of the last samples pushed; a power-of-two size, so reading back is a mask, not a branch.
struct DelayLine {
    std::vector<float> buffer;
    std::size_t mask = 0;
    std::size_t write = 0;

    explicit DelayLine(std::size_t maxDelay = 1) {
        std::size_t size = 4;
        while (size < maxDelay + 2) size *= 2;
        buffer.assign(size, 0.0f);
        mask = size - 1;
    }
    void Push(float x) {
        buffer[write] = x;
        write = (write + 1) & mask;
    }
    // The sample pushed `delay` pushes ago (1 = the last one); delay up to the maxDelay asked for.
    float Tap(std::size_t delay) const { return buffer[(write - delay) & mask]; }
};

// Schroeder all-pass: smears a signal in time without colouring it; builds reverb density.
struct Allpass {
    DelayLine line;
    std::size_t delay;
    float gain;
    Allpass(std::size_t delaySamples, float g) : line(delaySamples), delay(delaySamples), gain(g) {}
    float Process(float x) {
        const float d = line.Tap(delay);
        const float v = x + gain * d;
        line.Push(v);
        return d - gain * v;
    }
};

// An eight-line feedback delay network with a Householder mix, damping in each line and a short
// input diffuser: a smooth, dense room or hall for a few multiplies per sample. Stereo out.
class Reverb {
public:
    // decaySeconds: time to fall 60 dB; size scales the line lengths (1: a large room);
    // dampingHz: where the tail's highs roll off.
    Reverb(float sampleRate, float decaySeconds, float size, float dampingHz, float predelaySeconds = 0.0f)
        : predelay(static_cast<std::size_t>(predelaySeconds * sampleRate) + 1),
          predelaySamples(static_cast<std::size_t>(predelaySeconds * sampleRate)) {
        static constexpr std::array<float, kLines> kMs = {31.7f, 37.9f, 41.3f, 47.1f,
                                                          53.9f, 59.3f, 67.1f, 73.7f};
        static constexpr std::array<float, 4> kDiffuseMs = {4.7f, 3.6f, 12.7f, 9.3f};
        for (std::size_t i = 0; i < kLines; ++i) {
            const auto len = static_cast<std::size_t>(kMs[i] * 0.001f * size * sampleRate);
            lines[i] = DelayLine(len);
            lengths[i] = std::max<std::size_t>(len, 1);
            feedback[i] =
                std::pow(10.0f, -3.0f * static_cast<float>(lengths[i]) / (decaySeconds * sampleRate));
            damp[i].SetCutoff(dampingHz, sampleRate);
        }
        for (const float ms : kDiffuseMs)
            diffusers.emplace_back(static_cast<std::size_t>(ms * 0.001f * sampleRate) + 1, 0.65f);
    }

    void Process(float inLeft, float inRight, float& outLeft, float& outRight) {
        predelay.Push(0.5f * (inLeft + inRight));
        float x = predelaySamples > 0 ? predelay.Tap(predelaySamples) : 0.5f * (inLeft + inRight);
        for (Allpass& d : diffusers) x = d.Process(x);
        std::array<float, kLines> out;
        float sum = 0.0f;
        for (std::size_t i = 0; i < kLines; ++i) {
            out[i] = damp[i].Low(lines[i].Tap(lengths[i]));
            sum += out[i];
        }
        const float h = sum * (2.0f / kLines);
        for (std::size_t i = 0; i < kLines; ++i) {
            const float sign = (i & 1) ? -1.0f : 1.0f;
            lines[i].Push((out[i] - h) * feedback[i] + x * sign * 0.35f);
        }
        outLeft = out[0] - out[2] + out[4] - out[6];
        outRight = out[1] - out[3] + out[5] - out[7];
        outLeft *= 0.5f;
        outRight *= 0.5f;
    }

private:
    static constexpr std::size_t kLines = 8;
    std::array<DelayLine, kLines> lines;
    std::array<std::size_t, kLines> lengths{};
    std::array<float, kLines> feedback{};
    std::array<OnePole, kLines> damp{};
    std::vector<Allpass> diffusers;
    DelayLine predelay;
    std::size_t predelaySamples;
};

// ---------------------------------------------------------------- shaping

// tanh-like saturation (a Pade form, flat from |x| = 3): loud parts round off instead of clipping.
inline float SoftClip(float x) {
    x = std::clamp(x, -3.0f, 3.0f);
    const float x2 = x * x;
    return x * (27.0f + x2) / (27.0f + 9.0f * x2);
}

// sin(2 pi phase) for phase in [0, 1), from a table: for oscillators that run every sample.
inline float SinCycle(double phase) {
    static constexpr int kSize = 4096;
    static const std::array<float, kSize + 1> kTable = [] {
        std::array<float, kSize + 1> t{};
        for (int i = 0; i <= kSize; ++i)
            t[static_cast<std::size_t>(i)] = static_cast<float>(std::sin(6.283185307179586 * i / kSize));
        return t;
    }();
    // The fraction by truncation: one instruction, where std::floor may be a library call.
    double fraction = phase - static_cast<double>(static_cast<std::int64_t>(phase));
    if (fraction < 0.0) fraction += 1.0;
    const double x = fraction * kSize;
    const auto i = std::min(static_cast<std::size_t>(x), static_cast<std::size_t>(kSize - 1));
    const float f = static_cast<float>(x - static_cast<double>(i));
    return kTable[i] + (kTable[i + 1] - kTable[i]) * f;
}

inline float PeakOf(const std::vector<float>& s) {
    float p = 0.0f;
    for (const float v : s) p = std::max(p, std::abs(v));
    return p;
}

inline void Scale(std::vector<float>& s, float gain) {
    for (float& v : s) v *= gain;
}

inline void NormalizePeak(std::vector<float>& s, float peak) {
    const float p = PeakOf(s);
    if (p > 1e-9f) Scale(s, peak / p);
}

}  // namespace hh::dsp

// The game's music: loops that repeat without a seam.
//
// How a loop is made seamless: everything is built on a circle of exactly n frames.
//  - Notes are written with wrap-around, so a note (or its ring) that runs past the end sounds at
//    the start, as it will when the loop repeats.
//  - Continuous layers (drones, wind, tremolo) use whole numbers of cycles per loop for every
//    oscillator and modulator, and their noise is a hash of the frame index modulo n.
//  - Anything with memory (filters, echo, reverb) is run over the loop's last seconds first and
//    then over the loop, so at frame 0 it already holds what the loop's end left in it.
// Times are seconds, frequencies Hz, notes MIDI numbers.
#include <array>
#include <cmath>
#include <cstdint>
#include <utility>
#include <vector>

#include "engine/audio/Dsp.h"
#include "engine/audio/SynthRecipes.h"

namespace hh::synth {

namespace {

using dsp::Rng;

constexpr float kRate = static_cast<float>(kMusicRate);

// A stereo loop of exactly n frames.
struct Loop {
    std::int64_t n;
    std::vector<float> l, r;
    explicit Loop(double seconds)
        : n(std::llround(seconds * kRate)),
          l(static_cast<std::size_t>(n), 0.0f),
          r(static_cast<std::size_t>(n), 0.0f) {}
    std::size_t Wrap(std::int64_t i) const {
        const std::int64_t w = i % n;
        return static_cast<std::size_t>(w < 0 ? w + n : w);
    }
    void Add(std::int64_t i, float a, float b) {
        const std::size_t j = Wrap(i);
        l[j] += a;
        r[j] += b;
    }
    void AddFrom(const Loop& other, float gain) {
        for (std::size_t i = 0; i < l.size(); ++i) {
            l[i] += other.l[i] * gain;
            r[i] += other.r[i] * gain;
        }
    }
    // Whole cycles per loop nearest to `hz`: the frequency the loop can hold without a seam.
    std::int64_t Cycles(float hz) const {
        return std::max<std::int64_t>(1,
                                      std::llround(static_cast<double>(hz) * static_cast<double>(n) / kRate));
    }
    // Runs `step(frame, keep)` over the last `warmSeconds` of the loop (keep false), then over the
    // whole loop (keep true): stateful processing that wraps seamlessly.
    template <class Step>
    void Circular(float warmSeconds, Step&& step) const {
        const std::int64_t warm = std::min<std::int64_t>(n, static_cast<std::int64_t>(warmSeconds * kRate));
        for (std::int64_t i = -warm; i < n; ++i) step(Wrap(i), i >= 0);
    }
};

// An oscillator with a whole number of cycles per loop, stepped frame by frame in integers, so it
// is exact: frame n is frame 0. Call Next() for consecutive frames (wrapping), as Circular does.
struct LoopOsc {
    std::int64_t cycles;
    std::int64_t n;
    double inverseN;
    std::int64_t acc = -1;
    LoopOsc(const Loop& loop, std::int64_t cycles_)
        : cycles(cycles_ % loop.n), n(loop.n), inverseN(1.0 / static_cast<double>(loop.n)) {}
    double Next(std::size_t frame) {
        if (acc < 0) acc = (cycles * static_cast<std::int64_t>(frame)) % n;
        const double phase = static_cast<double>(acc) * inverseN;
        acc += cycles;
        if (acc >= n) acc -= n;
        return phase;
    }
    double Increment() const { return static_cast<double>(cycles) / static_cast<double>(n); }
};

int SamplesFor(float seconds) {
    return std::max(1, static_cast<int>(seconds * kRate));
}

std::int64_t FrameAt(float seconds) {
    return static_cast<std::int64_t>(std::llround(seconds * kRate));
}

// Noise that repeats with the loop: a hash of (seed, frame modulo n).
float LoopNoise(std::uint64_t seed, std::size_t frame) {
    std::uint64_t z = seed ^ (static_cast<std::uint64_t>(frame) * 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    z ^= z >> 31;
    return static_cast<float>(z >> 40) * (2.0f / 16777216.0f) - 1.0f;
}

// polyBLEP sawtooth read at a phase with a per-sample increment.
float SawAt(double phase, double increment) {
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
    return v;
}

void PanGains(float pan, float& gl, float& gr) {
    const float a = (pan + 1.0f) * 0.25f * dsp::kPi;
    gl = std::cos(a);
    gr = std::sin(a);
}

// ---------------------------------------------------------------- instruments

struct Partial {
    float ratio;
    float amp;
    float decay;  // relative to the note's decay
};

// Struck partials with exponential decays: bells, music boxes, a dark piano. The note lasts until
// its longest partial is near silence, capped at `maxLength`, with a gentle fade at the very end.
void Struck(Loop& loop, float at, float hz, float velocity, float pan, float decay,
            const std::vector<Partial>& partials, float maxLength, float attack = 0.002f) {
    float gl, gr;
    PanGains(pan, gl, gr);
    float longest = 0.0f;
    for (const Partial& p : partials) longest = std::max(longest, p.decay * decay);
    const int length = SamplesFor(std::min(maxLength, longest * 6.0f));
    const int fade = std::min(length / 4, SamplesFor(0.5f));
    std::vector<float> note(static_cast<std::size_t>(length), 0.0f);
    // Four partials at a time, side by side: four independent rotations per sample keep the
    // multipliers busy where one alone would wait on its own previous result.
    float loudest = 1e-9f;
    for (const Partial& p : partials) loudest = std::max(loudest, p.amp);
    for (std::size_t first = 0; first < partials.size(); first += 4) {
        std::array<float, 4> re{}, im{}, cr{}, ci{};
        std::size_t ring = 0;
        for (std::size_t k = 0; k < 4 && first + k < partials.size(); ++k) {
            const Partial& p = partials[first + k];
            const float f = hz * p.ratio;
            if (f >= 0.45f * kRate) continue;
            const dsp::DampedMode mode(f, p.decay * decay, p.amp, kRate);
            re[k] = mode.re;
            cr[k] = mode.cr;
            ci[k] = mode.ci;
            // Rings until 60 dB under the note's loudest partial: the soft high ones stop early.
            const float life = p.decay * decay * std::log(std::max(p.amp / loudest, 1e-3f) * 1e3f);
            ring = std::max(ring, static_cast<std::size_t>(SamplesFor(life)));
        }
        ring = std::min(ring, note.size());
        for (std::size_t i = 0; i < ring; ++i) {
            note[i] += (im[0] + im[1]) + (im[2] + im[3]);
            for (std::size_t k = 0; k < 4; ++k) {
                const float nr = re[k] * cr[k] - im[k] * ci[k];
                im[k] = re[k] * ci[k] + im[k] * cr[k];
                re[k] = nr;
            }
        }
    }
    const std::int64_t start = FrameAt(at);
    const int attackSamples = SamplesFor(attack);
    for (int i = 0; i < length; ++i) {
        float g = velocity;
        if (i < attackSamples) g *= static_cast<float>(i) / static_cast<float>(attackSamples);
        if (i > length - fade) g *= static_cast<float>(length - i) / static_cast<float>(fade);
        const float v = note[static_cast<std::size_t>(i)] * g;
        loop.Add(start + i, v * gl, v * gr);
    }
}

void Bell(Loop& loop, float at, float note, float velocity, float pan, float decay = 2.5f) {
    // A church-bell's partials (hum, prime, tierce, quint, nominal...), beating pairs on the main ones.
    static const std::vector<Partial> kBell = {
        {0.5f, 0.35f, 1.6f},  {1.0f, 1.0f, 1.0f},    {1.003f, 0.5f, 0.9f},  {1.19f, 0.45f, 0.7f},
        {1.56f, 0.3f, 0.55f}, {2.0f, 0.5f, 0.45f},   {2.006f, 0.25f, 0.4f}, {2.51f, 0.22f, 0.35f},
        {2.66f, 0.18f, 0.3f}, {3.01f, 0.15f, 0.25f}, {4.1f, 0.1f, 0.15f}};
    Struck(loop, at, dsp::MidiToHz(note), velocity * 0.25f, pan, decay, kBell, 5.0f);
}

void MusicBox(Loop& loop, float at, float note, float velocity, float pan) {
    static const std::vector<Partial> kTine = {
        {1.0f, 1.0f, 1.0f}, {2.0f, 0.35f, 0.4f}, {3.0f, 0.12f, 0.2f}, {5.93f, 0.2f, 0.035f}};
    Struck(loop, at, dsp::MidiToHz(note), velocity * 0.5f, pan, 1.8f, kTine, 4.0f, 0.001f);
}

void Piano(Loop& loop, float at, float note, float velocity, float pan, float decay = 4.0f) {
    // Stretched partials, dark (high ones weak and short), two strings on the lowest three.
    static const std::vector<Partial> kPiano = [] {
        std::vector<Partial> p;
        for (int k = 1; k <= 8; ++k) {
            const float fk = static_cast<float>(k);
            const float ratio = fk * std::sqrt(1.0f + 0.0004f * fk * fk);
            const float amp = 1.0f / std::pow(fk, 1.6f);
            const float dec = 1.0f / (1.0f + 0.6f * (fk - 1.0f));
            p.push_back({ratio, amp, dec});
            if (k <= 3) p.push_back({ratio * 1.0016f, amp * 0.8f, dec * 0.9f});
        }
        return p;
    }();
    Struck(loop, at, dsp::MidiToHz(note), velocity * 0.45f, pan, decay, kPiano, 6.0f, 0.004f);
}

// A chord of two detuned saws per note (one set a little left, one right) through one low-pass per
// side, with a slow attack and release.
void PadChord(Loop& loop, float at, float length, const std::vector<float>& notes, float velocity,
              float cutoff, float attack, float release) {
    std::vector<dsp::Saw> left(notes.size()), right(notes.size());
    std::vector<double> incLeft, incRight;
    for (std::size_t k = 0; k < notes.size(); ++k) {
        const double hz = dsp::MidiToHz(notes[k]);
        incLeft.push_back(hz * 0.9965 / kRate);
        incRight.push_back(hz * 1.0035 / kRate);
        right[k].phase = 0.37 + 0.13 * static_cast<double>(k);
    }
    dsp::Svf fa, fb;
    fa.Set(cutoff, 0.8f, kRate);
    fb.Set(cutoff, 0.8f, kRate);
    const std::int64_t start = FrameAt(at);
    const int n = SamplesFor(length);
    for (int i = 0; i < n; ++i) {
        const float t = static_cast<float>(i) / kRate;
        const float env = dsp::AttackRelease(t, length, attack, release) * velocity * 0.12f;
        float a = 0.0f, b = 0.0f;
        for (std::size_t k = 0; k < notes.size(); ++k) {
            a += left[k].Next(incLeft[k]);
            b += right[k].Next(incRight[k]);
        }
        fa.Process(a);
        fb.Process(b);
        loop.Add(start + i, (0.8f * fa.low + 0.2f * fb.low) * env, (0.2f * fa.low + 0.8f * fb.low) * env);
    }
}

void Kick(Loop& loop, float at, float gain, float topHz = 110.0f, float bottomHz = 45.0f,
          float decay = 0.16f) {
    const std::int64_t start = FrameAt(at);
    const int n = SamplesFor(decay * 6.0f);
    double phase = 0.0;
    const float pitchFall = std::exp(-1.0f / (0.03f * kRate)), ampFall = std::exp(-1.0f / (decay * kRate));
    float sweep = 1.0f, amp = 1.0f;
    const int attack = SamplesFor(0.001f);
    for (int i = 0; i < n; ++i) {
        phase += (bottomHz + (topHz - bottomHz) * sweep) / kRate;
        sweep *= pitchFall;
        if (i >= attack) amp *= ampFall;
        const float a = i < attack ? static_cast<float>(i) / static_cast<float>(attack) : amp;
        const float v = dsp::SoftClip(1.5f * dsp::SinCycle(phase) * a) * gain;
        loop.Add(start + i, v, v);
    }
}

// A heart: lub, then a softer dub.
void Heartbeat(Loop& loop, float at, float gain) {
    Kick(loop, at, gain, 75.0f, 48.0f, 0.09f);
    Kick(loop, at + 0.2f, gain * 0.65f, 70.0f, 45.0f, 0.08f);
}

void Hat(Loop& loop, Rng& rng, float at, float gain, float pan) {
    float gl, gr;
    PanGains(pan, gl, gr);
    dsp::Biquad hp = dsp::Biquad::Highpass(6500.0f, 0.9f, kRate);
    const std::int64_t start = FrameAt(at);
    const int n = SamplesFor(0.08f);
    for (int i = 0; i < n; ++i) {
        const float t = static_cast<float>(i) / kRate;
        const float v = hp.Process(rng.Bipolar()) * dsp::AttackDecay(t, 0.0005f, 0.014f) * gain;
        loop.Add(start + i, v * gl, v * gr);
    }
}

// A plucked, growling bass note: saw through a resonant low-pass that snaps shut.
void Bass(Loop& loop, float at, float length, float note, float velocity) {
    const float hz = dsp::MidiToHz(note);
    dsp::Saw a, b;
    b.phase = 0.5;
    dsp::Svf svf;
    const std::int64_t start = FrameAt(at);
    const int n = SamplesFor(length + 0.05f);
    const float fall = std::exp(-1.0f / (0.15f * kRate));
    float decay = 1.0f;
    for (int i = 0; i < n; ++i) {
        const float t = static_cast<float>(i) / kRate;
        if (i % 8 == 0) svf.Set(160.0f + 1300.0f * velocity * std::exp(-t / 0.045f), 2.2f, kRate);
        svf.Process(a.Next(hz / kRate) + 0.6f * b.Next(hz * 0.5 * 1.002 / kRate));
        const float env = dsp::AttackRelease(t, length + 0.05f, 0.002f, 0.04f) * decay;
        decay *= fall;
        const float v = dsp::SoftClip(2.0f * svf.low) * env * velocity * 0.3f;
        loop.Add(start + i, v, v);
    }
}

// A struck sheet of metal: inharmonic ringing and a splash of noise, spread wide.
void MetalHit(Loop& loop, Rng& rng, float at, float gain) {
    static const std::vector<Partial> kSheet = {
        {1.0f, 1.0f, 1.0f},   {1.47f, 0.8f, 0.8f}, {2.09f, 0.7f, 0.65f}, {2.56f, 0.5f, 0.5f},
        {3.41f, 0.45f, 0.4f}, {4.17f, 0.3f, 0.3f}, {5.43f, 0.25f, 0.25f}};
    Struck(loop, at, 310.0f, gain * 0.35f, -0.35f, 1.1f, kSheet, 5.0f, 0.001f);
    Struck(loop, at, 317.0f, gain * 0.35f, 0.35f, 1.0f, kSheet, 5.0f, 0.001f);
    dsp::Biquad bp = dsp::Biquad::Bandpass(2500.0f, 0.8f, kRate);
    const std::int64_t start = FrameAt(at);
    const int n = SamplesFor(0.6f);
    for (int i = 0; i < n; ++i) {
        const float t = static_cast<float>(i) / kRate;
        const float v = bp.Process(rng.Bipolar()) * dsp::AttackDecay(t, 0.001f, 0.08f) * gain * 0.8f;
        loop.Add(start + i, v, v * 0.9f);
    }
}

// ---------------------------------------------------------------- loop effects

// Effects run in place: the run-in reads the loop's end before anything is overwritten, and the
// main pass reads each frame before writing it.
void ReverbLoop(Loop& loop, float decaySeconds, float size, float dampingHz, float predelay, float wet) {
    dsp::Reverb reverb(kRate, decaySeconds, size, dampingHz, predelay);
    // One decay time of run-in: what is left of the loop's earlier tail at the seam is 60 dB down.
    loop.Circular(decaySeconds + predelay, [&](std::size_t i, bool keep) {
        float a, b;
        reverb.Process(loop.l[i], loop.r[i], a, b);
        if (keep) {
            loop.l[i] += wet * a;
            loop.r[i] += wet * b;
        }
    });
}

// Ping-pong echo, each repeat darker.
void EchoLoop(Loop& loop, float delaySeconds, float feedback, float dampingHz, float wet) {
    const std::size_t delay = static_cast<std::size_t>(delaySeconds * kRate);
    dsp::DelayLine dl(delay), dr(delay);
    dsp::OnePole lpl, lpr;
    lpl.SetCutoff(dampingHz, kRate);
    lpr.SetCutoff(dampingHz, kRate);
    const float repeats = std::log(0.001f) / std::log(std::max(feedback, 0.01f));
    loop.Circular(delaySeconds * repeats, [&](std::size_t i, bool keep) {
        const float a = dl.Tap(delay), b = dr.Tap(delay);
        dl.Push(0.5f * (loop.l[i] + loop.r[i]) + lpr.Low(b) * feedback);
        dr.Push(lpl.Low(a) * feedback);
        if (keep) {
            loop.l[i] += wet * a;
            loop.r[i] += wet * b;
        }
    });
}

// Saturates gently, removes DC and sub-rumble (25 Hz, after the saturation, which makes some),
// sets the loudness to `rmsDb` dBFS unless that would put the peak over `maxPeak`, and packs the clip.
std::shared_ptr<AudioClip> Master(Loop& loop, const std::string& name, float drive, float rmsDb,
                                  float maxPeak) {
    for (std::size_t i = 0; i < loop.l.size(); ++i) {
        loop.l[i] = dsp::SoftClip(drive * loop.l[i]);
        loop.r[i] = dsp::SoftClip(drive * loop.r[i]);
    }
    dsp::Biquad hl = dsp::Biquad::Highpass(25.0f, 0.7f, kRate),
                hr = dsp::Biquad::Highpass(25.0f, 0.7f, kRate);
    loop.Circular(1.0f, [&](std::size_t i, bool keep) {
        const float a = hl.Process(loop.l[i]), b = hr.Process(loop.r[i]);
        if (keep) {
            loop.l[i] = a;
            loop.r[i] = b;
        }
    });
    const std::vector<float>& ol = loop.l;
    const std::vector<float>& orr = loop.r;
    float peak = 0.0f;
    double energy = 0.0;
    for (std::size_t i = 0; i < ol.size(); ++i) {
        peak = std::max({peak, std::abs(ol[i]), std::abs(orr[i])});
        energy += static_cast<double>(ol[i]) * ol[i] + static_cast<double>(orr[i]) * orr[i];
    }
    const float rms = static_cast<float>(std::sqrt(energy / static_cast<double>(2 * ol.size())));
    float gain = rms > 0.0f ? dsp::DbToGain(rmsDb) / rms : 1.0f;
    if (peak * gain > maxPeak) gain = maxPeak / peak;
    std::vector<float> interleaved(ol.size() * 2);
    for (std::size_t i = 0; i < ol.size(); ++i) {
        interleaved[i * 2] = ol[i] * gain;
        interleaved[i * 2 + 1] = orr[i] * gain;
    }
    return std::make_shared<AudioClip>(name, kMusicRate, 2, std::move(interleaved));
}

Rng SeedFor(const std::string& name) {
    return Rng(dsp::Hash(name.c_str(), 0x6d75736963ull));
}

}  // namespace

// ---------------------------------------------------------------- level: the house at night

std::shared_ptr<AudioClip> LevelMusic(const std::string& name) {
    Rng rng = SeedFor(name);
    Loop loop(32.0);
    Loop sub(32.0);
    Loop bells(32.0);

    // Drone: D and A in low saws, a sub under them, an E-flat that swells in to sour the fifth,
    // and wind through the walls. One circular pass; the filters run on from the loop's end.
    {
        std::vector<LoopOsc> saws;
        for (const float hz : {73.42f, 110.0f, 146.83f}) {
            saws.emplace_back(loop, loop.Cycles(hz));
            saws.emplace_back(loop, loop.Cycles(hz) + 8);  // a quarter-hertz beat against its twin
        }
        LoopOsc flatL(loop, loop.Cycles(155.56f)), flatR(loop, loop.Cycles(155.56f) + 6);
        LoopOsc subOsc(loop, loop.Cycles(36.71f));
        LoopOsc cutLfo(loop, 2), windLfo(loop, 3), swellLfo(loop, 1), gustLfo(loop, 5);
        dsp::Svf dl, dr, wl, wr;
        const std::uint64_t seedL = rng.Next(), seedR = rng.Next();
        loop.Circular(2.0f, [&](std::size_t i, bool keep) {
            const float cutPhase = static_cast<float>(cutLfo.Next(i));
            const float windPhase = static_cast<float>(windLfo.Next(i));
            if (i % 32 == 0) {
                const float cut = 160.0f + 260.0f * (0.5f + 0.5f * dsp::SinCycle(cutPhase));
                dl.Set(cut, 1.1f, kRate);
                dr.Set(cut * 1.05f, 1.1f, kRate);
                const float wind = 450.0f + 800.0f * (0.5f + 0.5f * dsp::SinCycle(windPhase + 0.16));
                wl.Set(wind, 1.4f, kRate);
                wr.Set(wind * 1.15f, 1.4f, kRate);
            }
            const float swellLfoValue = dsp::SinCycle(swellLfo.Next(i) + 0.32);
            const float swell = std::max(0.0f, swellLfoValue) * std::max(0.0f, swellLfoValue);
            float left = 0.0f, right = 0.0f;
            for (std::size_t k = 0; k < saws.size(); ++k) {
                const double increment = saws[k].Increment();
                const float v = SawAt(saws[k].Next(i), increment);
                (k % 2 == 0 ? left : right) += v;
            }
            left += swell * 0.6f * SawAt(flatL.Next(i), flatL.Increment());
            right += swell * 0.6f * SawAt(flatR.Next(i), flatR.Increment());
            dl.Process(left);
            dr.Process(right);
            wl.Process(LoopNoise(seedL, i));
            wr.Process(LoopNoise(seedR, i));
            const float gust = 0.55f + 0.45f * dsp::SinCycle(gustLfo.Next(i) + 0.08);
            const float s = dsp::SinCycle(subOsc.Next(i)) * 0.3f * (0.85f + 0.15f * swellLfoValue);
            if (!keep) return;
            loop.l[i] += 0.22f * dl.low + 0.35f * gust * wl.band;
            loop.r[i] += 0.22f * dr.low + 0.35f * gust * wr.band;
            sub.l[i] += s;
            sub.r[i] += s;
        });
    }

    // Sparse notes: a dark piano in D phrygian, now and then a minor second; far bells.
    struct Event {
        float at, note, velocity, pan;
        bool bell;
    };
    const Event events[] = {
        {1.0f, 50, 0.7f, -0.3f, false},  {1.03f, 38, 0.5f, -0.3f, false},  {5.5f, 51, 0.55f, 0.2f, false},
        {8.0f, 74, 0.5f, 0.5f, true},    {11.3f, 45, 0.6f, -0.1f, false},  {11.33f, 46, 0.45f, 0.1f, false},
        {14.7f, 77, 0.45f, -0.5f, true}, {17.0f, 53, 0.5f, 0.3f, false},   {17.04f, 50, 0.4f, 0.2f, false},
        {20.4f, 75, 0.45f, 0.4f, true},  {23.0f, 48, 0.55f, -0.2f, false}, {25.6f, 81, 0.35f, -0.4f, true},
        {28.4f, 51, 0.5f, 0.1f, false},  {28.43f, 50, 0.4f, -0.1f, false}, {30.9f, 74, 0.35f, 0.6f, true},
    };
    for (const Event& e : events) {
        const float at = e.at + rng.Range(-0.02f, 0.02f);
        if (e.bell) {
            Bell(bells, at, e.note, e.velocity * 1.5f, e.pan, 2.2f);
        } else {
            Piano(loop, at, e.note, e.velocity * 1.6f, e.pan, 4.5f);
        }
    }
    EchoLoop(bells, 0.75f, 0.45f, 2500.0f, 0.6f);
    loop.AddFrom(bells, 1.0f);
    ReverbLoop(loop, 5.0f, 1.3f, 3000.0f, 0.03f, 0.45f);
    loop.AddFrom(sub, 1.0f);
    return Master(loop, name, 1.1f, -20.0f, 0.9f);
}

// ---------------------------------------------------------------- menu: a broken music box

std::shared_ptr<AudioClip> MenuMusic(const std::string& name) {
    Rng rng = SeedFor(name);
    const float beat = 0.75f;
    Loop loop(32 * beat);
    Loop box(32 * beat);

    // Am, F, Dm, E: each eight beats, pads overlapping into the next (the last into the first).
    const std::vector<std::vector<float>> chords = {
        {45, 48, 52, 57}, {41, 45, 48, 53}, {38, 50, 53, 57}, {40, 47, 52, 56}};
    const float roots[4] = {33, 29, 38, 28};
    for (std::size_t c = 0; c < chords.size(); ++c) {
        const float at = static_cast<float>(c) * 8 * beat;
        PadChord(loop, at - 0.3f, 8 * beat + 1.5f, chords[c], 0.28f, 900.0f, 1.8f, 2.5f);
        Piano(loop, at, roots[c], 0.5f, 0.0f, 5.0f);
    }

    // The melody, in beats; a worn comb: each tine a little out of tune, each pluck a little late.
    const float melody[][2] = {
        {0, 76},  {1, 81},  {2, 84},     {3, 83},  {4, 81},  {5.5f, 76},  {8, 77},    {9, 81},  {10, 84},
        {11, 81}, {12, 79}, {13.5f, 77}, {16, 74}, {17, 77}, {18, 81},    {19, 77},   {20, 76}, {21.5f, 74},
        {24, 76}, {25, 80}, {26, 83},    {27, 86}, {28, 84}, {29.5f, 83}, {30.5f, 80}};
    for (const auto& m : melody) {
        const float detune = rng.Range(-0.12f, 0.12f);
        const float at = m[0] * beat + rng.Range(0.0f, 0.03f);
        MusicBox(box, at, m[1] + detune, rng.Range(0.4f, 0.6f), rng.Range(-0.4f, 0.4f));
    }
    EchoLoop(box, 0.5625f, 0.35f, 3000.0f, 0.35f);
    loop.AddFrom(box, 1.0f);

    // A breath of air under it all.
    {
        const std::uint64_t seed = rng.Next();
        dsp::Biquad lp = dsp::Biquad::Lowpass(500.0f, 0.7f, kRate);
        loop.Circular(0.5f, [&](std::size_t i, bool keep) {
            const float v = 0.08f * lp.Process(LoopNoise(seed, i));
            if (keep) loop.Add(static_cast<std::int64_t>(i), v, v);
        });
    }
    ReverbLoop(loop, 4.0f, 1.1f, 3500.0f, 0.02f, 0.4f);
    return Master(loop, name, 1.0f, -20.0f, 0.9f);
}

// ---------------------------------------------------------------- chase: run

std::shared_ptr<AudioClip> ChaseMusic(const std::string& name) {
    Rng rng = SeedFor(name);
    const float beat = 0.4f;  // 150 beats a minute
    const float step = beat / 4;
    Loop loop(32 * beat);
    Loop dry(32 * beat);  // kick and bass stay out of the reverb: tight and close

    for (int b = 0; b < 32; ++b) Kick(dry, static_cast<float>(b) * beat, b % 4 == 0 ? 0.9f : 0.75f);

    // The ostinato: sixteenths on each bar's root, octave kicks and a flat second for menace.
    const float barRoot[8] = {38, 38, 34, 36, 38, 38, 34, 33};
    const int offsets[16] = {0, 0, 12, 0, 0, 0, 12, 0, 0, 12, 0, 0, 1, 0, 12, 0};
    const bool accent[16] = {true,  false, false, true,  false, false, true, false,
                             false, false, true,  false, false, false, true, false};
    for (int bar = 0; bar < 8; ++bar) {
        for (int s = 0; s < 16; ++s) {
            const float at = (static_cast<float>(bar) * 16 + static_cast<float>(s)) * step;
            Bass(dry, at, step * 0.9f, barRoot[bar] + static_cast<float>(offsets[s]),
                 accent[s] ? 1.0f : 0.6f);
        }
    }
    for (int e = 0; e < 64; ++e) {
        const bool off = e % 2 == 1;
        Hat(loop, rng, static_cast<float>(e) * beat * 0.5f, off ? 0.14f : 0.07f, off ? 0.3f : -0.2f);
    }
    MetalHit(loop, rng, 0.0f, 0.35f);
    MetalHit(loop, rng, 16 * beat, 0.3f);

    // Strings: a high cluster trembling in sixteenths, swelling over each four-bar half.
    {
        std::vector<LoopOsc> saws;
        for (const float hz : {587.33f, 622.25f, 880.0f}) {
            saws.emplace_back(loop, loop.Cycles(hz));
            saws.emplace_back(loop, loop.Cycles(hz) + 2);
        }
        LoopOsc tremolo(loop, 128);  // one per sixteenth
        LoopOsc phrase(loop, 2);     // each four-bar half
        dsp::Svf fl, fr;
        fl.Set(3500.0f, 0.8f, kRate);
        fr.Set(3500.0f, 0.8f, kRate);
        loop.Circular(0.5f, [&](std::size_t i, bool keep) {
            float left = 0.0f, right = 0.0f;
            for (std::size_t j = 0; j < saws.size(); ++j) {
                const double increment = saws[j].Increment();
                const float v = SawAt(saws[j].Next(i), increment) * (j >= 4 ? 0.5f : 1.0f);
                (j % 2 == 0 ? left : right) += v;
            }
            fl.Process(left);
            fr.Process(right);
            const float u = static_cast<float>(phrase.Next(i));
            const float trem = 0.55f + 0.45f * dsp::SinCycle(tremolo.Next(i));
            if (!keep) return;
            const float edge = dsp::SmoothStep((1.0f - u) / 0.02f);  // back down to the start's level
            const float swell = (0.35f + 0.65f * u * u) * edge + 0.35f * (1.0f - edge);
            loop.l[i] += fl.low * swell * trem * 0.07f;
            loop.r[i] += fr.low * swell * trem * 0.07f;
        });
    }

    // A siren rising through the last two bars, gone by the loop's end.
    {
        const float start = 24 * beat, length = 8 * beat;
        dsp::Saw a, b;
        const std::int64_t s0 = FrameAt(start);
        const int n = SamplesFor(length);
        for (int i = 0; i < n; ++i) {
            const float t = static_cast<float>(i) / kRate;
            const float hz = dsp::MidiToHz(62.0f + 7.0f * dsp::SmoothStep(t / length));
            const float env = dsp::AttackRelease(t, length, 2.0f, 0.3f) * 0.06f;
            const float v = (a.Next(hz / kRate) + b.Next(hz * 1.006 / kRate)) * env;
            loop.Add(s0 + i, v * 0.8f, v);
        }
    }
    ReverbLoop(loop, 1.4f, 0.8f, 5000.0f, 0.01f, 0.18f);
    loop.AddFrom(dry, 1.0f);
    return Master(loop, name, 1.2f, -17.0f, 0.9f);
}

// ---------------------------------------------------------------- loading: waiting in the dark

std::shared_ptr<AudioClip> LoadingMusic(const std::string& name) {
    Rng rng = SeedFor(name);
    Loop loop(12.0);
    Loop bells(12.0);
    {
        std::vector<LoopOsc> saws;
        for (const float hz : {146.83f, 174.61f, 220.0f, 329.63f}) {  // D F A E
            saws.emplace_back(loop, loop.Cycles(hz) - 2);
            saws.emplace_back(loop, loop.Cycles(hz) + 2);
        }
        LoopOsc cutLfo(loop, 1), breatheLfo(loop, 2);
        dsp::Svf fl, fr;
        loop.Circular(1.0f, [&](std::size_t i, bool keep) {
            const float cutPhase = static_cast<float>(cutLfo.Next(i));
            if (i % 32 == 0) {
                const float cut = 600.0f + 300.0f * dsp::SinCycle(cutPhase);
                fl.Set(cut, 0.8f, kRate);
                fr.Set(cut * 1.1f, 0.8f, kRate);
            }
            float left = 0.0f, right = 0.0f;
            for (std::size_t j = 0; j < saws.size(); ++j) {
                const double increment = saws[j].Increment();
                const float v = SawAt(saws[j].Next(i), increment);
                (j % 2 == 0 ? left : right) += v;
            }
            fl.Process(left);
            fr.Process(right);
            const float breathe = 0.8f + 0.2f * dsp::SinCycle(breatheLfo.Next(i) + 0.16);
            if (!keep) return;
            loop.l[i] += fl.low * breathe * 0.1f;
            loop.r[i] += fr.low * breathe * 0.1f;
        });
    }
    for (int b = 0; b < 8; ++b) Heartbeat(loop, static_cast<float>(b) * 1.5f, 0.35f);
    Bell(bells, 1.0f + rng.Range(0.0f, 0.05f), 81, 0.4f, -0.3f, 2.0f);
    Bell(bells, 5.0f + rng.Range(0.0f, 0.05f), 77, 0.35f, 0.4f, 2.0f);
    Bell(bells, 9.0f + rng.Range(0.0f, 0.05f), 76, 0.35f, 0.0f, 2.0f);
    EchoLoop(bells, 0.75f, 0.4f, 2500.0f, 0.5f);
    loop.AddFrom(bells, 1.0f);
    ReverbLoop(loop, 4.5f, 1.2f, 3000.0f, 0.03f, 0.45f);
    return Master(loop, name, 1.0f, -21.0f, 0.9f);
}

}  // namespace hh::synth

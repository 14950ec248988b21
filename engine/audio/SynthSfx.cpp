// The game's sound effects, built from struck modes, filtered noise and a little room.
// Every part is rendered peak-normalised and then mixed at a gain, so the gains below read as the
// mix itself. Times are seconds, frequencies Hz.
#include <cmath>
#include <utility>
#include <vector>

#include "engine/audio/Dsp.h"
#include "engine/audio/SynthRecipes.h"

namespace hh::synth {

namespace {

using dsp::Biquad;
using dsp::Rng;

// Every filter, oscillator and buffer length here uses this rate, and the clips carry the same
// kEffectRate, so changing it keeps pitches and durations.
constexpr float kRate = static_cast<float>(kEffectRate);

// Truncates, but never goes below one sample. Buffers are therefore never empty, and the step and
// grain counts used as modulo divisors below are never zero.
int SamplesFor(float seconds) {
    return std::max(1, static_cast<int>(seconds * kRate));
}

using Part = std::vector<float>;

// A mono working buffer.
struct Track {
    // The length is fixed by the constructor and Mix never grows it. Finish moves the samples out,
    // so nothing may use the track after that.
    std::vector<float> s;
    explicit Track(float seconds) : s(static_cast<std::size_t>(SamplesFor(seconds)), 0.0f) {}
    // Adds `part` from `at` seconds on, times `gain`; what falls past the end is dropped.
    void Mix(const Part& part, float at, float gain) {
        // `at` must not be negative. A start below zero would wrap to a huge index, and the test
        // below would end the loop at once, losing the whole part and not just its head.
        const int start = static_cast<int>(at * kRate);
        for (std::size_t i = 0; i < part.size(); ++i) {
            const std::size_t j = static_cast<std::size_t>(start) + i;
            if (j >= s.size()) break;
            s[j] += part[i] * gain;
        }
    }
};

Part Normalised(Part p) {
    dsp::NormalizePeak(p, 1.0f);
    return p;
}

// A body thump: a sine that starts (1 + drop) times higher and settles within about 15 ms, as a
// struck floor or panel does.
Part Thump(float hz, float drop, float decay) {
    // Seven decays plus 20 ms: a decay of 0.035 gives 0.245 + 0.02 = 0.265 s.
    Part out(static_cast<std::size_t>(SamplesFor(decay * 7.0f + 0.02f)));
    double phase = 0.0;
    for (std::size_t i = 0; i < out.size(); ++i) {
        const float t = static_cast<float>(i) / kRate;
        // The pitch changes with each sample, so the phase is summed in cycles; sin(2 pi f t) with
        // a moving f would give the wrong pitch. With hz 62 and drop 1.2 it starts at 136.4 Hz and
        // is near 89 Hz after 15 ms.
        phase += hz * (1.0f + drop * std::exp(-t / 0.015f)) / kRate;
        out[i] = std::sin(dsp::kTwoPi * static_cast<float>(phase - std::floor(phase))) *
                 dsp::AttackDecay(t, 0.0008f, decay);
    }
    // No Normalised pass here: the gain given to Mix scales the sine times its envelope directly.
    return out;
}

// One partial of a struck object: a sine that dies away by itself once started.
struct Mode {
    float hz;
    float decay;  // seconds, time constant
    // Only the ratios between modes count, because Ring normalises their sum.
    float amp;
};

// Adds up one damped sine per mode. It takes no Rng, so equal lists give equal sound; variation
// has to come from the caller's list, as in WoodModes. An empty list gives a single silent sample.
Part Ring(const std::vector<Mode>& modes) {
    float longest = 0.0f;
    for (const Mode& m : modes) longest = std::max(longest, m.decay);
    // After seven time constants a mode is down to e^-7, about 0.0009 or -61 dB, so the end of the
    // buffer makes no audible step.
    Part out(static_cast<std::size_t>(SamplesFor(longest * 7.0f)));
    for (const Mode& m : modes) {
        // Modes close to or above half the sample rate are left out, since they would fold back as
        // false lower tones.
        if (m.hz >= 0.45f * kRate) continue;
        dsp::DampedMode osc(m.hz, m.decay, m.amp, kRate);
        // Each mode runs only for its own seven time constants: in a list whose longest decay is
        // 0.12 s (0.84 s of buffer), a 0.02 s mode stops after 0.14 s.
        const std::size_t n = std::min(out.size(), static_cast<std::size_t>(SamplesFor(m.decay * 7.0f)));
        for (std::size_t i = 0; i < n; ++i) out[i] += osc.Next();
    }
    return Normalised(std::move(out));
}

// Modes of a plank floor or door panel: base frequencies spread by `scale` and a few per cent of
// jitter, higher ones shorter and softer.
std::vector<Mode> WoodModes(Rng& rng, const std::vector<float>& base, float scale, float decayScale) {
    // One decay per mode index, in seconds before scaling; modes past the eighth reuse the last
    // entry.
    static const float kDecays[] = {0.05f, 0.04f, 0.03f, 0.022f, 0.016f, 0.012f, 0.008f, 0.006f};
    std::vector<Mode> modes;
    for (std::size_t i = 0; i < base.size(); ++i) {
        const float decay = kDecays[std::min<std::size_t>(i, 7)] * decayScale * rng.Range(0.8f, 1.2f);
        // Braces evaluate left to right, so pitch is always drawn before amplitude and a seed
        // keeps its sound. The divisor tames high modes: at index 6 it is 3.1, giving amplitudes
        // of about 0.13 to 0.32.
        modes.push_back({base[i] * scale * rng.Range(0.94f, 1.06f), decay,
                         rng.Range(0.4f, 1.0f) / (1.0f + 0.35f * static_cast<float>(i))});
    }
    return modes;
}

// Noise with a fast attack and an exponential fall, through up to two filters.
Part Burst(Rng& rng, float attack, float decay, Biquad f1, Biquad f2 = {}) {
    Part out(static_cast<std::size_t>(SamplesFor(attack + decay * 7.0f)));
    for (std::size_t i = 0; i < out.size(); ++i) {
        const float t = static_cast<float>(i) / kRate;
        // The envelope goes on before the filters, so they smooth its sharp start and their own
        // ringing carries past it. The filters are passed by value, so each burst works on its own
        // copies.
        out[i] = f2.Process(f1.Process(rng.Bipolar() * dsp::AttackDecay(t, attack, decay)));
    }
    return Normalised(std::move(out));
}

// Noise under a raised-cosine hump; `grain` > 0 breaks it into rustling bits of about 4 ms.
Part Swell(Rng& rng, float length, float grain, Biquad f1, Biquad f2 = {}) {
    Part out(static_cast<std::size_t>(SamplesFor(length)));
    const int grainSamples = SamplesFor(0.004f);
    float grainGain = 1.0f;
    for (std::size_t i = 0; i < out.size(); ++i) {
        // The gain is redrawn once per grain and held. A draw of 0.5 with grain 0.6 gives 0.7.
        // With grain 0 the draw is still taken but the gain stays 1. The steps come before the
        // filters, which soften them.
        if (i % static_cast<std::size_t>(grainSamples) == 0) grainGain = 1.0f - grain * rng.Uniform();
        const float t = static_cast<float>(i) / kRate;
        out[i] = f2.Process(f1.Process(rng.Bipolar() * dsp::Hump(t, length) * grainGain));
    }
    return Normalised(std::move(out));
}

// Air moved past the ear: band-passed noise whose centre rises from f0 to f1 at `peakAt` (0..1 of
// the length), where it is loudest, then falls to f2.
Part Whoosh(Rng& rng, float length, float peakAt, float f0, float f1, float f2, float q, bool lowpass) {
    Part out(static_cast<std::size_t>(SamplesFor(length)));
    dsp::Svf svf;
    for (std::size_t i = 0; i < out.size(); ++i) {
        const float u = static_cast<float>(i) / static_cast<float>(out.size());
        // These conditions also guard the divisions: with peakAt 0 the sound starts at its loudest
        // and the first is never reached, and with peakAt 1 the second is never reached.
        const float rise = u < peakAt ? u / peakAt : 1.0f;
        const float fall = u < peakAt ? 0.0f : (u - peakAt) / (1.0f - peakAt);
        // Retuning every 16 samples saves work, and the sweep is slow enough for it. It also runs
        // at sample 0, so the filter is set before its first use. For 350 to 2300 Hz with the peak
        // at 0.42, u = 0.21 gives 1325 Hz.
        if (i % 16 == 0) {
            const float hz =
                u < peakAt ? f0 + (f1 - f0) * dsp::SmoothStep(rise) : f1 + (f2 - f1) * dsp::SmoothStep(fall);
            svf.Set(hz, q, kRate);
        }
        // The power of 1.5 holds the loudness back behind the pitch on the way up: halfway through
        // the rise the level is 0.5^1.5, about 0.35.
        const float env = u < peakAt ? std::pow(dsp::SmoothStep(rise), 1.5f) : 1.0f - dsp::SmoothStep(fall);
        svf.Process(rng.Bipolar() * env);
        out[i] = lowpass ? svf.low : svf.band;
    }
    return Normalised(std::move(out));
}

// One band-pass peak of a piece of wood. Unlike a Mode it makes no sound alone; it colours the
// excitation fed through it. A higher q means a narrower band and a longer ring.
struct Resonance {
    float hz;
    float q;
    float gain;
};

// Stick-slip friction (a hinge, a floorboard): a train of jolts whose rate glides r0 -> r1 -> r2
// jolts per second and wanders, rung through the wood's resonances.
Part Creak(Rng& rng, float length, float r0, float r1, float r2, const std::vector<Resonance>& res) {
    const std::size_t n = static_cast<std::size_t>(SamplesFor(length));
    // The jolts are written out in full first, so that every resonance below is driven by the same
    // excitation.
    Part excitation(n, 0.0f);
    // Slow random wander of the rate and the pressure: values every 25 ms, smoothly joined.
    const int step = SamplesFor(0.025f);
    float wanderA = rng.Bipolar(), wanderB = rng.Bipolar();
    float pressA = rng.Uniform(), pressB = rng.Uniform();
    double phase = 0.0;
    for (std::size_t i = 0; i < n; ++i) {
        // The old target becomes the new starting point, so the curves have no jumps. Both are
        // reached with SmoothStep, whose flat ends also avoid corners at the joins.
        if (i % static_cast<std::size_t>(step) == 0) {
            wanderA = wanderB;
            wanderB = rng.Bipolar();
            pressA = pressB;
            pressB = rng.Uniform();
        }
        const float k = dsp::SmoothStep(static_cast<float>(i % static_cast<std::size_t>(step)) /
                                        static_cast<float>(step));
        const float wander = wanderA + (wanderB - wanderA) * k;
        const float press = pressA + (pressB - pressA) * k;
        const float u = static_cast<float>(i) / static_cast<float>(n);
        // A quadratic Bezier curve: r0 and r2 are the end rates, while r1 only pulls the middle
        // towards it. For 28, 95, 55 the rate halfway is 7 + 47.5 + 13.75 = 68.25 jolts per
        // second, not 95.
        const float glide = (1 - u) * (1 - u) * r0 + 2 * (1 - u) * u * r1 + u * u * r2;
        // Fades in over the first 12% and out over the last 25%. Both ratios pass 1 in between, so
        // this relies on SmoothStep holding at 1.
        const float env =
            dsp::SmoothStep(u / 0.12f) * dsp::SmoothStep((1.0f - u) / 0.25f) * (0.65f + 0.35f * press);
        phase += glide * (1.0f + 0.22f * wander) / kRate;
        // One jolt for each whole cycle. Subtracting 1 keeps the remainder, where a reset to zero
        // would make the rate drift low. A single test per sample is enough, as the rates are far
        // below the sample rate.
        if (phase >= 1.0) {
            phase -= 1.0;
            const float a = env * rng.Range(0.55f, 1.0f);
            excitation[i] += a;
            // The opposite kick one sample later takes away most of the jolt's low-frequency push,
            // leaving a sharp click to excite the wood.
            if (i + 1 < n) excitation[i + 1] -= 0.6f * a;
        }
        // Faint noise between the jolts, under the same envelope, so the friction does not fall
        // silent from one jolt to the next.
        excitation[i] += env * 0.03f * rng.Bipolar();
    }
    Part out(n, 0.0f);
    for (const Resonance& r : res) {
        Biquad bp = Biquad::Bandpass(r.hz, r.q, kRate);
        for (std::size_t i = 0; i < n; ++i) out[i] += bp.Process(excitation[i]) * r.gain;
    }
    // A little of the raw friction on top, kept under 7 kHz: wood does not hiss.
    Biquad gritHigh = Biquad::Highpass(2500.0f, 0.7f, kRate), gritLow = Biquad::Lowpass(7000.0f, 0.7f, kRate);
    for (std::size_t i = 0; i < n; ++i) out[i] += 0.02f * gritLow.Process(gritHigh.Process(excitation[i]));
    return Normalised(std::move(out));
}

// Built on the first call and shared after that. A band-pass rings for about q / (pi f): the 480
// Hz band with q 22 dies with a time constant near 15 ms, so slow jolts stay separate.
const std::vector<Resonance>& DoorWood() {
    static const std::vector<Resonance> kRes = {{480.0f, 22.0f, 1.0f},
                                                {1090.0f, 26.0f, 0.8f},
                                                {1710.0f, 30.0f, 0.55f},
                                                {2480.0f, 30.0f, 0.35f},
                                                {3350.0f, 35.0f, 0.2f}};
    return kRes;
}

// Lower and broader than DoorWood, with bands from 310 to 1980 Hz, for boards underfoot.
const std::vector<Resonance>& FloorWood() {
    static const std::vector<Resonance> kRes = {
        {310.0f, 16.0f, 1.0f}, {720.0f, 20.0f, 0.7f}, {1240.0f, 24.0f, 0.45f}, {1980.0f, 26.0f, 0.25f}};
    return kRes;
}

// A small metal part clicking: a hard transient and a few inharmonic, short rings.
Part MetalTick(Rng& rng, const std::vector<float>& freqs, float decay) {
    std::vector<Mode> modes;
    for (std::size_t i = 0; i < freqs.size(); ++i) {
        // Each later ring is 12% of `decay` shorter, and the factor would turn negative at a tenth
        // frequency. The lists in use have at most four, where the last factor is 0.64.
        modes.push_back({freqs[i] * rng.Range(0.97f, 1.03f),
                         decay * (1.0f - 0.12f * static_cast<float>(i)) * rng.Range(0.8f, 1.2f),
                         rng.Range(0.5f, 1.0f)});
    }
    Part ring = Ring(modes);
    const Part click = Burst(rng, 0.0002f, 0.0012f, Biquad::Highpass(2000.0f, 0.7f, kRate));
    // The click lasts about 8.6 ms and could outlast a very short ring, so the buffer grows to
    // hold both.
    ring.resize(std::max(ring.size(), click.size()), 0.0f);
    for (std::size_t i = 0; i < click.size(); ++i) ring[i] += 0.6f * click[i];
    return Normalised(std::move(ring));
}

// Crunching something crisp: a dense, front-loaded cloud of tiny cracks through bright bands.
Part Crunch(Rng& rng, float length, int grains) {
    // The extra 10 ms gives late cracks room to die. One can last 5 x 2.5 = 12.5 ms, so the loop
    // below also stops at n.
    const std::size_t n = static_cast<std::size_t>(SamplesFor(length + 0.01f));
    Part excitation(n, 0.0f);
    for (int g = 0; g < grains; ++g) {
        // The power crowds the cracks towards the start: a draw of 0.5 lands at 0.33, so half of
        // them fall in the first third.
        const float u = std::pow(rng.Uniform(), 1.6f);
        const std::size_t at = static_cast<std::size_t>(u * length * kRate);
        const float amp = rng.Range(0.3f, 1.0f) * (1.0f - 0.5f * u);
        const float decay = rng.Range(0.0004f, 0.0025f);
        const std::size_t len = static_cast<std::size_t>(decay * 5.0f * kRate);
        for (std::size_t i = 0; i < len && at + i < n; ++i) {
            excitation[at + i] += amp * rng.Bipolar() * std::exp(-static_cast<float>(i) / (decay * kRate));
        }
    }
    Part out(n, 0.0f);
    const std::vector<Resonance> bands = {
        {1800.0f, 1.2f, 1.0f}, {3200.0f, 1.5f, 0.9f}, {5200.0f, 2.0f, 0.6f}};
    for (const Resonance& r : bands) {
        Biquad bp = Biquad::Bandpass(r.hz, r.q, kRate);
        for (std::size_t i = 0; i < n; ++i) out[i] += bp.Process(excitation[i]) * r.gain;
    }
    // Taken from the raw excitation, because the bright bands have already removed most of what
    // lies below 600 Hz.
    Biquad body = Biquad::Lowpass(600.0f, 0.7f, kRate);
    for (std::size_t i = 0; i < n; ++i) out[i] += 0.3f * body.Process(excitation[i]);
    return Normalised(std::move(out));
}

// The house around the sound: a short reverb mixed in; the track must be long enough for the tail.
void Room(Track& track, float decaySeconds, float size, float dampingHz, float wet) {
    // Works in place over the track's own length, so the tail stops where the track does. Call it
    // after the last Mix, or later parts stay dry, and before Finish.
    dsp::Reverb reverb(kRate, decaySeconds, size, dampingHz, 0.004f);
    for (float& v : track.s) {
        float l, r;
        reverb.Process(v, v, l, r);
        // The stereo reverb is folded to mono by averaging its sides, then added to the untouched
        // dry sample.
        v += wet * 0.5f * (l + r);
    }
}

// High-pass at 30 Hz (no DC, no rumble the speaker cannot play), peak to `peak`, and short fades
// at both ends so the clip can never click on or off.
std::shared_ptr<AudioClip> Finish(Track& track, const std::string& name, float peak,
                                  float fadeOutSeconds = 0.02f) {
    // The order matters: the filter changes the peak, so it comes before the scaling, and the
    // fades come last because they can only lower the level.
    Biquad hp = Biquad::Highpass(30.0f, 0.7f, kRate);
    for (float& v : track.s) v = hp.Process(v);
    dsp::NormalizePeak(track.s, peak);
    const std::size_t n = track.s.size();
    // Capping each fade at half the clip keeps the two from overlapping in a very short one.
    const std::size_t fadeIn = std::min<std::size_t>(n / 2, static_cast<std::size_t>(SamplesFor(0.0005f)));
    const std::size_t fadeOut =
        std::min<std::size_t>(n / 2, static_cast<std::size_t>(SamplesFor(fadeOutSeconds)));
    for (std::size_t i = 0; i < fadeIn; ++i) track.s[i] *= static_cast<float>(i) / static_cast<float>(fadeIn);
    for (std::size_t i = 0; i < fadeOut; ++i) {
        // Runs backwards from the last sample, where i = 0 gives a gain of exactly 0.
        const float g =
            0.5f - 0.5f * std::cos(dsp::kPi * static_cast<float>(i) / static_cast<float>(fadeOut));
        track.s[n - 1 - i] *= g;
    }
    return std::make_shared<AudioClip>(name, kEffectRate, 1, std::move(track.s));
}

// Seeding from the name makes a sound identical on every run, while a different name gives a
// different take of the same recipe.
Rng SeedFor(const std::string& name) {
    return Rng(dsp::Hash(name.c_str(), 0x486f6c6c6f77ull));
}

}  // namespace

// ---------------------------------------------------------------- footsteps

std::shared_ptr<AudioClip> FootstepPlayer(const std::string& name, int variant) {
    // The seed comes from the variant alone; the name only labels the clip. Adding or removing a
    // draw below changes everything drawn after it.
    Rng rng(dsp::Hash("footstep_player", static_cast<std::uint64_t>(variant) * 7919u + 1u));
    static const std::vector<float> kFloor = {190.0f, 330.0f, 520.0f, 780.0f, 1120.0f, 1650.0f, 2400.0f};
    Track t(0.34f);
    const float scale = rng.Range(0.9f, 1.1f);
    // A start at 2 ms keeps the attack clear of the 0.5 ms fade-in that Finish applies.
    const float heel = 0.002f;
    t.Mix(Thump(rng.Range(85.0f, 105.0f), 0.7f, 0.035f), heel, 0.55f);
    t.Mix(Ring(WoodModes(rng, kFloor, scale, 1.0f)), heel, 0.35f);
    t.Mix(Burst(rng, 0.0004f, 0.010f, Biquad::Bandpass(rng.Range(800.0f, 1300.0f), 1.1f, kRate)), heel, 0.5f);
    t.Mix(Burst(rng, 0.0002f, 0.006f, Biquad::Highpass(3500.0f, 0.7f, kRate)), heel, 0.12f);
    // The toe follows 55 to 85 ms after the heel, and its parts are quieter, shorter and a little
    // higher.
    const float toe = heel + rng.Range(0.055f, 0.085f);
    t.Mix(Thump(rng.Range(110.0f, 130.0f), 0.5f, 0.02f), toe, 0.2f);
    // Reuses the heel's scale, raised by 10%, so both contacts seem to strike the same board.
    t.Mix(Ring(WoodModes(rng, kFloor, scale * 1.1f, 0.8f)), toe, 0.15f);
    t.Mix(Burst(rng, 0.0003f, 0.007f, Biquad::Bandpass(rng.Range(1400.0f, 1800.0f), 1.2f, kRate)), toe,
          0.25f);
    // The scuff leads the toe by 10 ms. The toe is never earlier than 57 ms, so the start stays
    // positive.
    t.Mix(Swell(rng, 0.06f, 0.6f, Biquad::Bandpass(2200.0f, 0.8f, kRate)), toe - 0.01f, 0.05f);
    if (rng.Chance(0.35f)) {
        t.Mix(Creak(rng, 0.12f, 60.0f, 90.0f, 70.0f, FloorWood()), toe + 0.02f, 0.07f);
    }
    Room(t, 0.35f, 0.5f, 4500.0f, 0.12f);
    // Peaks vary between 0.595 and 0.7, so a run of steps does not sound mechanical.
    return Finish(t, name, 0.7f * rng.Range(0.85f, 1.0f));
}

std::shared_ptr<AudioClip> FootstepEnemy(const std::string& name, int variant) {
    // The same heel-and-toe plan as FootstepPlayer, made heavier: lower thumps and modes, and a
    // decay scale of 1.6 that stretches the first mode from about 50 to 80 ms. The longer track
    // leaves room for this.
    Rng rng(dsp::Hash("footstep_enemy", static_cast<std::uint64_t>(variant) * 104729u + 3u));
    static const std::vector<float> kFloor = {120.0f, 210.0f, 340.0f, 520.0f, 760.0f, 1100.0f, 1600.0f};
    Track t(0.6f);
    const float scale = rng.Range(0.92f, 1.08f);
    const float heel = 0.002f;
    t.Mix(Thump(rng.Range(56.0f, 66.0f), 0.9f, 0.07f), heel, 0.8f);
    t.Mix(Ring(WoodModes(rng, kFloor, scale, 1.6f)), heel, 0.4f);
    t.Mix(Burst(rng, 0.0005f, 0.018f, Biquad::Bandpass(rng.Range(450.0f, 650.0f), 1.0f, kRate)), heel, 0.6f);
    t.Mix(Burst(rng, 0.0002f, 0.006f, Biquad::Highpass(3000.0f, 0.7f, kRate)), heel, 0.08f);
    t.Mix(Burst(rng, 0.001f, 0.05f, Biquad::Lowpass(250.0f, 0.7f, kRate)), heel, 0.25f);
    // A gap of 100 to 140 ms, longer than the player's, makes the step slower and weightier.
    const float toe = heel + rng.Range(0.10f, 0.14f);
    t.Mix(Thump(rng.Range(70.0f, 80.0f), 0.6f, 0.04f), toe, 0.35f);
    t.Mix(Ring(WoodModes(rng, kFloor, scale * 1.05f, 1.2f)), toe, 0.2f);
    t.Mix(Burst(rng, 0.0004f, 0.012f, Biquad::Bandpass(rng.Range(700.0f, 900.0f), 1.0f, kRate)), toe, 0.3f);
    if (rng.Chance(0.5f)) {
        t.Mix(Creak(rng, 0.25f, 35.0f, 55.0f, 40.0f, FloorWood()), heel + 0.03f, 0.12f);
    }
    Room(t, 0.55f, 0.7f, 3500.0f, 0.18f);
    // The lowest peak here is 0.765, above the player's highest of 0.7.
    return Finish(t, name, 0.9f * rng.Range(0.85f, 1.0f));
}

// ---------------------------------------------------------------- doors and locks

std::shared_ptr<AudioClip> DoorOpen(const std::string& name) {
    Rng rng = SeedFor(name);
    // The last dry part ends at 1.5 s, which leaves 0.3 s for the room to ring out.
    Track t(1.8f);
    // Handle pressed, latch slides out and clacks free.
    t.Mix(MetalTick(rng, {2350.0f, 3720.0f, 5180.0f, 7400.0f}, 0.03f), 0.02f, 0.35f);
    t.Mix(Swell(rng, 0.06f, 0.5f, Biquad::Bandpass(3000.0f, 2.0f, kRate)), 0.03f, 0.15f);
    // This tick and the next two layers share one start time, so they fuse into a single clack.
    t.Mix(MetalTick(rng, {1800.0f, 2900.0f, 4300.0f}, 0.04f), 0.10f, 0.45f);
    t.Mix(Thump(220.0f, 0.3f, 0.015f), 0.10f, 0.2f);
    t.Mix(Burst(rng, 0.0004f, 0.01f, Biquad::Bandpass(900.0f, 1.2f, kRate)), 0.10f, 0.3f);
    // The hinge: a long groan and a thinner squeak over it.
    t.Mix(Creak(rng, 1.25f, 28.0f, 95.0f, 55.0f, DoorWood()), 0.22f, 0.75f);
    // A q of 40 makes these bands narrow enough to sound almost pitched, which sets the squeak
    // apart from the groan.
    t.Mix(Creak(rng, 0.9f, 110.0f, 140.0f, 90.0f, {{1320.0f, 40.0f, 1.0f}, {2650.0f, 40.0f, 0.5f}}), 0.35f,
          0.25f);
    t.Mix(Swell(rng, 1.3f, 0.0f, Biquad::Lowpass(400.0f, 0.7f, kRate)), 0.2f, 0.12f);
    Room(t, 0.8f, 0.8f, 3000.0f, 0.22f);
    return Finish(t, name, 0.85f);
}

std::shared_ptr<AudioClip> DoorClose(const std::string& name) {
    Rng rng = SeedFor(name);
    Track t(1.3f);
    // The hinge stops at 0.32 s, just before the slam at 0.34, while the air below lasts until
    // 0.38 and covers the join. Moving the slam means retiming both.
    t.Mix(Creak(rng, 0.32f, 70.0f, 130.0f, 100.0f, DoorWood()), 0.0f, 0.45f);
    t.Mix(Swell(rng, 0.38f, 0.0f, Biquad::Lowpass(300.0f, 0.7f, kRate)), 0.0f, 0.15f);
    // The slam: the panel's body, its modes, the air and wood of the frame.
    const float slam = 0.34f;
    t.Mix(Thump(62.0f, 1.2f, 0.11f), slam, 0.9f);
    // A fixed list without jitter; the variation in the slam comes from the noise and metal
    // layers.
    t.Mix(Ring({{95.0f, 0.12f, 1.0f},
                {180.0f, 0.09f, 0.8f},
                {290.0f, 0.07f, 0.6f},
                {430.0f, 0.05f, 0.45f},
                {640.0f, 0.035f, 0.3f},
                {980.0f, 0.02f, 0.2f}}),
          slam, 0.45f);
    t.Mix(Burst(rng, 0.0005f, 0.03f, Biquad::Lowpass(700.0f, 0.7f, kRate)), slam, 0.7f);
    t.Mix(MetalTick(rng, {2100.0f, 3400.0f, 4900.0f, 6600.0f}, 0.04f), slam + 0.005f, 0.5f);
    t.Mix(Thump(300.0f, 0.2f, 0.01f), slam + 0.005f, 0.15f);
    // The latch settling.
    t.Mix(MetalTick(rng, {2300.0f, 3700.0f, 5200.0f}, 0.02f), slam + 0.05f, 0.12f);
    // The gaps shrink from 40 to 30 ms and the gains fall from 0.12 to 0.04, like a loose part
    // bouncing to rest.
    t.Mix(MetalTick(rng, {2250.0f, 3600.0f, 5100.0f}, 0.02f), slam + 0.09f, 0.07f);
    t.Mix(MetalTick(rng, {2200.0f, 3650.0f, 5000.0f}, 0.02f), slam + 0.12f, 0.04f);
    Room(t, 1.0f, 0.9f, 2800.0f, 0.28f);
    return Finish(t, name, 0.9f);
}

std::shared_ptr<AudioClip> LockOpen(const std::string& name) {
    Rng rng = SeedFor(name);
    Track t(1.45f);
    // Key going in: a grainy metal scrape.
    t.Mix(Swell(rng, 0.16f, 0.9f, Biquad::Bandpass(4200.0f, 3.0f, kRate)), 0.0f, 0.12f);
    // Wards turning.
    t.Mix(MetalTick(rng, {3100.0f, 4700.0f, 6900.0f, 9100.0f}, 0.02f), 0.2f, 0.35f);
    t.Mix(MetalTick(rng, {2900.0f, 4400.0f, 7100.0f}, 0.02f), 0.28f, 0.4f);
    // The shackle springs free: a heavy, ringing clank.
    const float clank = 0.45f;
    const float f0 = 760.0f;
    // The ratios are deliberately not whole numbers: 760 Hz is joined by about 1756 and 3025 Hz,
    // which is heard as metal and not as a musical note.
    t.Mix(Ring({{f0, 0.24f, 1.0f},
                {f0 * 2.31f, 0.16f, 0.7f},
                {f0 * 3.98f, 0.11f, 0.5f},
                {f0 * 5.87f, 0.08f, 0.35f},
                {f0 * 8.1f, 0.05f, 0.2f}}),
          clank, 0.5f);
    t.Mix(Thump(170.0f, 0.5f, 0.03f), clank, 0.4f);
    t.Mix(Burst(rng, 0.0002f, 0.008f, Biquad::Bandpass(1500.0f, 1.0f, kRate)), clank, 0.5f);
    const float f1 = 1250.0f;
    t.Mix(Ring({{f1, 0.15f, 1.0f}, {f1 * 2.31f, 0.1f, 0.6f}, {f1 * 3.98f, 0.06f, 0.4f}}), clank + 0.11f,
          0.2f);
    Room(t, 0.5f, 0.6f, 5000.0f, 0.15f);
    // The longest mode would ring for 1.68 s but the track ends 1 s after the clank, where it is
    // still at about 1.5%. The 0.2 s fade hides that cut.
    return Finish(t, name, 0.85f, 0.2f);
}

// ---------------------------------------------------------------- the player's actions

std::shared_ptr<AudioClip> Pick(const std::string& name) {
    Rng rng = SeedFor(name);
    Track t(0.4f);
    // This rustle is loudest at about 0.08 s, just before the contact sounds at 0.09.
    t.Mix(Swell(rng, 0.16f, 0.7f, Biquad::Bandpass(2400.0f, 0.9f, kRate)), 0.0f, 0.3f);
    t.Mix(Ring({{1250.0f, 0.02f, 1.0f}, {2750.0f, 0.012f, 0.6f}, {4100.0f, 0.008f, 0.4f}}), 0.09f, 0.35f);
    t.Mix(Burst(rng, 0.0002f, 0.004f, Biquad::Bandpass(1800.0f, 1.0f, kRate)), 0.09f, 0.3f);
    t.Mix(Thump(190.0f, 0.4f, 0.025f), 0.09f, 0.25f);
    Room(t, 0.3f, 0.4f, 5000.0f, 0.1f);
    return Finish(t, name, 0.7f);
}

std::shared_ptr<AudioClip> Throw(const std::string& name) {
    Rng rng = SeedFor(name);
    Track t(0.55f);
    t.Mix(Burst(rng, 0.001f, 0.03f, Biquad::Bandpass(1200.0f, 1.0f, kRate)), 0.0f, 0.15f);
    // Both whooshes share length, peak and start, so they crest together at 0.23 s: the band-pass
    // one gives the hiss, the low-pass one the weight. No Room is applied, so the throw stays dry.
    t.Mix(Whoosh(rng, 0.5f, 0.42f, 350.0f, 2300.0f, 700.0f, 1.6f, false), 0.02f, 0.8f);
    t.Mix(Whoosh(rng, 0.5f, 0.42f, 150.0f, 500.0f, 250.0f, 0.8f, true), 0.02f, 0.35f);
    return Finish(t, name, 0.75f);
}

std::shared_ptr<AudioClip> Eat(const std::string& name) {
    Rng rng = SeedFor(name);
    Track t(1.1f);
    // The three arrays are read by the same index. The jitter keeps the bites from being evenly
    // spaced; even at its largest, the last swell ends at 0.99 s, inside the track.
    const float bites[] = {0.01f, 0.36f + rng.Range(0.0f, 0.04f), 0.7f + rng.Range(0.0f, 0.04f)};
    const int grains[] = {70, 50, 40};
    const float gains[] = {1.0f, 0.8f, 0.65f};
    for (int b = 0; b < 3; ++b) {
        t.Mix(Crunch(rng, 0.16f, grains[b]), bites[b], 0.8f * gains[b]);
        t.Mix(Thump(110.0f, 0.6f, 0.03f), bites[b], 0.3f * gains[b]);
        t.Mix(Swell(rng, 0.2f, 0.5f, Biquad::Lowpass(900.0f, 0.7f, kRate)), bites[b] + 0.05f,
              0.08f * gains[b]);
    }
    Room(t, 0.25f, 0.35f, 6000.0f, 0.06f);
    return Finish(t, name, 0.75f);
}

std::shared_ptr<AudioClip> Land(const std::string& name) {
    Rng rng = SeedFor(name);
    static const std::vector<float> kFloor = {105.0f, 185.0f, 300.0f, 470.0f, 690.0f, 1020.0f, 1500.0f};
    Track t(0.8f);
    const float hit = 0.002f;
    t.Mix(Thump(68.0f, 1.4f, 0.12f), hit, 1.0f);
    t.Mix(Ring(WoodModes(rng, kFloor, 1.0f, 2.0f)), hit, 0.5f);
    t.Mix(Burst(rng, 0.0005f, 0.025f, Biquad::Lowpass(1200.0f, 0.7f, kRate)), hit, 0.7f);
    t.Mix(Burst(rng, 0.0002f, 0.006f, Biquad::Highpass(3000.0f, 0.7f, kRate)), hit, 0.1f);
    // A second, softer impact 45 ms after the first, as the other foot comes down.
    t.Mix(Thump(80.0f, 0.8f, 0.06f), hit + 0.045f, 0.45f);
    t.Mix(Burst(rng, 0.0004f, 0.015f, Biquad::Bandpass(900.0f, 1.0f, kRate)), hit + 0.045f, 0.35f);
    t.Mix(Swell(rng, 0.12f, 0.6f, Biquad::Bandpass(1500.0f, 0.9f, kRate)), 0.0f, 0.08f);
    // Small things rattling after the impact, each with its own pitches, time and level.
    for (int i = 0; i < 4; ++i) {
        t.Mix(MetalTick(rng, {rng.Range(1800.0f, 2600.0f), rng.Range(3200.0f, 4200.0f)}, 0.012f),
              rng.Range(0.09f, 0.25f), rng.Range(0.03f, 0.06f));
    }
    // The seed is the name, so a given name either creaks every time or not at all.
    if (rng.Chance(0.6f)) t.Mix(Creak(rng, 0.2f, 40.0f, 65.0f, 45.0f, FloorWood()), 0.05f, 0.1f);
    Room(t, 0.7f, 0.8f, 3500.0f, 0.2f);
    return Finish(t, name, 0.9f);
}

std::shared_ptr<AudioClip> Jump(const std::string& name) {
    Rng rng = SeedFor(name);
    Track t(0.45f);
    t.Mix(Thump(95.0f, 0.5f, 0.03f), 0.01f, 0.35f);
    t.Mix(Burst(rng, 0.0004f, 0.01f, Biquad::Bandpass(1100.0f, 1.0f, kRate)), 0.01f, 0.3f);
    t.Mix(Swell(rng, 0.07f, 0.6f, Biquad::Bandpass(2500.0f, 0.9f, kRate)), 0.0f, 0.25f);
    // Starts after the push-off and peaks near 0.15 s, so the air follows the feet.
    t.Mix(Whoosh(rng, 0.28f, 0.4f, 700.0f, 1600.0f, 900.0f, 1.2f, false), 0.04f, 0.3f);
    t.Mix(Creak(rng, 0.1f, 80.0f, 110.0f, 90.0f, FloorWood()), 0.02f, 0.06f);
    Room(t, 0.35f, 0.5f, 4500.0f, 0.1f);
    return Finish(t, name, 0.6f);
}

// ---------------------------------------------------------------- the catch

std::shared_ptr<AudioClip> CatchSting(const std::string& name) {
    // This clip is stereo, so it cannot use Track, Room or Finish and does their work itself, on
    // two buffers of equal length.
    Rng rng = SeedFor(name);
    const float length = 3.6f;
    const std::size_t n = static_cast<std::size_t>(SamplesFor(length));
    std::vector<float> left(n, 0.0f), right(n, 0.0f);
    auto mixBoth = [&](const Part& p, float at, float gl, float gr) {
        const std::size_t start = static_cast<std::size_t>(at * kRate);
        for (std::size_t i = 0; i < p.size() && start + i < n; ++i) {
            left[start + i] += p[i] * gl;
            right[start + i] += p[i] * gr;
        }
    };
    // The hit: a sub boom, its air, and a wide crash of noise (a different burst per side).
    mixBoth(Thump(52.0f, 1.5f, 0.6f), 0.0f, 0.9f, 0.9f);
    mixBoth(Burst(rng, 0.001f, 0.15f, Biquad::Lowpass(400.0f, 0.7f, kRate)), 0.0f, 0.55f, 0.55f);
    // Two separate bursts with mirrored gains: the sides get equal level but different noise,
    // which is heard as width.
    mixBoth(Burst(rng, 0.001f, 0.3f, Biquad::Highpass(1500.0f, 0.7f, kRate)), 0.0f, 0.25f, 0.05f);
    mixBoth(Burst(rng, 0.001f, 0.3f, Biquad::Highpass(1500.0f, 0.7f, kRate)), 0.0f, 0.05f, 0.25f);

    // A string cluster of minor seconds, bowed hard with tremolo, darkening as it dies.
    const float cluster[] = {57.0f, 58.0f, 63.0f, 64.0f, 69.0f, 70.0f};
    for (std::size_t k = 0; k < 6; ++k) {
        // Spreads the notes from -0.8 to 0.8. The roots keep the power constant: at -0.8 the gains
        // are about 0.95 and 0.32, whose squares add up to 1.
        const float pan = -0.8f + 1.6f * static_cast<float>(k) / 5.0f;
        const float gl = std::sqrt(0.5f * (1.0f - pan)), gr = std::sqrt(0.5f * (1.0f + pan));
        const float hz = dsp::MidiToHz(cluster[k]);
        dsp::Saw saws[3];
        // Random phases stop the saws from jumping together, which would make a spike at the
        // start.
        for (dsp::Saw& s : saws) s.phase = rng.Uniform();
        // The detuning is uneven so the beats do not line up: note 57 is 220 Hz and gets partners
        // near 219.1 and 221.0.
        const double increments[3] = {hz * (1.0 - 0.004) / kRate, hz / static_cast<double>(kRate),
                                      hz * (1.0 + 0.0045) / kRate};
        dsp::Svf svf;
        const double tremRate = rng.Range(10.0f, 12.5f);
        // Multiplying by this once per sample gives an exponential fall to 37% in 1.1 s without
        // calling exp each time.
        const float fall = std::exp(-1.0f / (1.1f * kRate));
        float decay = 1.0f;
        for (std::size_t i = 0; i < n; ++i) {
            const float t = static_cast<float>(i) / kRate;
            if (i % 16 == 0) svf.Set(1500.0f + 2500.0f * std::exp(-t / 0.8f), 0.9f, kRate);
            float v = 0.0f;
            for (int s = 0; s < 3; ++s) v += saws[s].Next(increments[s]);
            svf.Process(v);
            // The fall waits for the 15 ms attack to finish, so the note reaches its full level
            // first.
            if (t >= 0.015f) decay *= fall;
            const float rise = std::min(1.0f, t / 0.015f);
            const float env =
                rise * decay * (1.0f + 0.35f * dsp::SinCycle(tremRate * static_cast<double>(i) / kRate));
            // The small factor leaves headroom, as eighteen saws are summed in all.
            const float out = svf.low * env * 0.08f;
            left[i] += out * gl;
            right[i] += out * gr;
        }
    }

    // A metallic screech rising over the top (FM, inharmonic ratio), with a nervous vibrato.
    {
        double carrier = 0.0, modulator = 0.0;
        for (std::size_t i = 0; i < n; ++i) {
            const float t = static_cast<float>(i) / kRate;
            const float glide = 1400.0f + 900.0f * dsp::SmoothStep(t / 1.2f);
            const float hz = glide * (1.0f + 0.02f * dsp::SinCycle(6.0 * static_cast<double>(i) / kRate));
            carrier += hz / kRate;
            modulator += hz * 1.41f / kRate;
            const float index = 2.5f + 1.5f * dsp::SmoothStep(t / 1.5f);
            // The phases are in cycles but the index is in radians, hence the division by 2 pi: an
            // index of 2.5 swings the phase by about 0.4 of a cycle.
            const float v = dsp::SinCycle(carrier + index / dsp::kTwoPi * dsp::SinCycle(modulator));
            const float out = v * dsp::AttackDecay(t, 0.05f, 1.4f) * 0.12f;
            left[i] += out * 0.8f;
            right[i] += out * 1.0f;
        }
    }

    // A sub falling away underneath.
    {
        double phase = 0.0;
        for (std::size_t i = 0; i < n; ++i) {
            const float t = static_cast<float>(i) / kRate;
            // Slides from 45 to 28 Hz over two seconds.
            phase += (45.0f - 17.0f * dsp::SmoothStep(t / 2.0f)) / kRate;
            const float out = std::sin(dsp::kTwoPi * static_cast<float>(phase - std::floor(phase))) *
                              dsp::AttackDecay(t, 0.01f, 1.2f) * 0.45f;
            left[i] += out;
            right[i] += out;
        }
    }

    dsp::Reverb reverb(kRate, 2.8f, 1.2f, 4000.0f, 0.02f);
    Biquad hpL = Biquad::Highpass(30.0f, 0.7f, kRate), hpR = Biquad::Highpass(30.0f, 0.7f, kRate);
    for (std::size_t i = 0; i < n; ++i) {
        float wl, wr;
        reverb.Process(left[i], right[i], wl, wr);
        // The wet signal was computed from both dry sides before either is overwritten. The
        // high-pass follows the soft clip so that it also removes any offset the clipping adds.
        left[i] = hpL.Process(dsp::SoftClip(left[i] + 0.35f * wl));
        right[i] = hpR.Process(dsp::SoftClip(right[i] + 0.35f * wr));
    }
    // One gain from the louder side keeps the stereo balance; scaling each side alone would shift
    // it. Silence keeps a gain of 1 and avoids dividing by zero.
    float peak = std::max(dsp::PeakOf(left), dsp::PeakOf(right));
    const float gain = peak > 0.0f ? 0.95f / peak : 1.0f;
    std::vector<float> interleaved(n * 2);
    const std::size_t fadeOut = static_cast<std::size_t>(SamplesFor(0.3f));
    for (std::size_t i = 0; i < n; ++i) {
        float g = gain;
        // Begins just under full gain and reaches exactly 0 on the last frame, so neither end of
        // the fade steps.
        if (i + fadeOut >= n) g *= static_cast<float>(n - 1 - i) / static_cast<float>(fadeOut);
        interleaved[i * 2] = left[i] * g;
        interleaved[i * 2 + 1] = right[i] * g;
    }
    return std::make_shared<AudioClip>(name, kEffectRate, 2, std::move(interleaved));
}

}  // namespace hh::synth

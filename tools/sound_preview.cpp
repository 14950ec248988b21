// sound_preview: writes every synthesised clip to a folder as .wav, with a line of figures per clip
// (length, peak, loudness, DC, the loop seam) and how long it took to make, plus one mixed scene:
// the enemy walking past the listener from left to right over the level music.
//
//   sound_preview [folder]     (default: ./sound_preview)
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/audio/Mixer.h"
#include "engine/audio/SynthClips.h"
#include "engine/audio/WavFile.h"

namespace {

using Clock = std::chrono::steady_clock;

// Times from a steady clock, so a change of the system time during a run cannot distort a figure.
// The fractional part of a millisecond is kept.
double MsSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// The defaults are what Measure returns for a clip without samples. Peak, RMS and DC are taken
// over the samples of all channels together, not per channel.
struct Figures {
    float peak = 0.0f;
    double rmsDb = -200.0;
    double dc = 0.0;
    float seam = 0.0f;     // largest |last - first| over the channels
    float typical = 0.0f;  // RMS of one-sample steps inside the clip
};

// Walks the interleaved samples once for everything but the seam. Judge the seam against the
// typical step: a loop whose jump from last frame to first is about one ordinary step joins
// smoothly, while a much larger one is heard as a click.
Figures Measure(const hh::AudioClip& clip) {
    Figures f;
    const auto& s = clip.Samples();
    const int ch = clip.Channels();
    const std::int64_t n = clip.FrameCount();
    double sum = 0.0, sumSq = 0.0, steps = 0.0;
    for (std::size_t i = 0; i < s.size(); ++i) {
        f.peak = std::max(f.peak, std::abs(s[i]));
        sum += s[i];
        sumSq += static_cast<double>(s[i]) * s[i];
        // The sample ch places back is the same channel in the previous frame. The first frame has
        // no predecessor, so it is skipped, which also keeps the unsigned index from wrapping.
        if (i >= static_cast<std::size_t>(ch)) {
            const double d = s[i] - s[i - static_cast<std::size_t>(ch)];
            steps += d * d;
        }
    }
    if (!s.empty()) {
        f.dc = sum / static_cast<double>(s.size());
        // The mean square goes in without a root, hence 10 and not 20 times the logarithm: a
        // constant 0.5 gives 0.25, about -6.0 dB. The floor of 1e-20 keeps silence at -200 dB
        // instead of minus infinity, the same as the default for an empty clip.
        f.rmsDb = 10.0 * std::log10(std::max(1e-20, sumSq / static_cast<double>(s.size())));
        f.typical = static_cast<float>(std::sqrt(steps / static_cast<double>(s.size())));
    }
    // The test on n keeps an empty clip from being read at frame -1.
    for (int c = 0; c < ch && n > 0; ++c)
        f.seam = std::max(f.seam, std::abs(clip.At(n - 1, c) - clip.At(0, c)));
    return f;
}

// Eight seconds of the enemy crossing in front of the listener, 1.5 m ahead, at a step per 0.6 s.
hh::AudioClip PassingScene(hh::SynthClips& clips) {
    const int rate = 44100, block = 512;
    // The mixer's clock reads this variable by reference, so it must be declared before the mixer
    // to outlive it, and it moves only when the loop below advances it. The scene is therefore
    // rendered in simulated time, however long the work takes.
    double now = 0.0;
    hh::Mixer mixer([&now] { return now; });
    const hh::SourceId music = mixer.CreateSource();
    mixer.SetClip(music, clips.Get("level_music"));
    mixer.SetLoop(music, true);
    mixer.SetVolume(music, 0.5f);
    mixer.Play(music);
    const hh::SourceId enemy = mixer.CreateSource();
    mixer.SetSpatial(enemy, true);
    mixer.SetDistanceRange(enemy, 1.0f, 15.0f);
    mixer.SetFalloff(enemy, hh::Falloff::Inverse);
    mixer.SetListener({0.0f, 0.0f, 0.0f}, {1.0f, 0.0f, 0.0f});
    const std::vector<std::string> steps = hh::SynthClips::Variants("footstep_enemy");

    const double length = 8.0;
    std::vector<float> out(static_cast<std::size_t>(length * rate) * 2, 0.0f);
    double nextStep = 0.2;
    int stepIndex = 0;
    // Only whole blocks are rendered: 8 s is 352800 frames, which holds 689 blocks of 512, and the
    // last 32 frames keep the zeros they were created with.
    for (std::size_t frame = 0; frame + block <= out.size() / 2; frame += block) {
        const double t = static_cast<double>(frame) / rate;
        // x runs from -8 to 8 m at 2 m/s and passes the listener at t = 4 s. The distance goes
        // from about 8.1 m down to 1.5 m and back, inside the 1 to 15 m range set above.
        mixer.SetWorldPosition(enemy, {static_cast<float>(-8.0 + 16.0 * t / length), 0.0f, 1.5f});
        if (t >= nextStep) {
            mixer.PlayOneShot(enemy, clips.Get(steps[static_cast<std::size_t>(stepIndex++) % steps.size()]));
            // Adding to the planned time, not to t, keeps block rounding from piling up: the step
            // due at 0.2 s starts with the block at about 0.209 s, yet the next is still due at
            // 0.8 s.
            nextStep += 0.6;
        }
        const double dt = static_cast<double>(block) / rate;
        now += dt;
        mixer.Advance(dt);
        mixer.Render(out.data() + frame * 2, block, 2, rate);
    }
    return hh::AudioClip("demo_enemy_passing", rate, 2, std::move(out));
}

}  // namespace

int main(int argc, char** argv) {
    const std::filesystem::path folder = argc > 1 ? argv[1] : "sound_preview";
    std::error_code ec;
    // A folder that already exists is not an error, so a repeated run writes into the same one.
    std::filesystem::create_directories(folder, ec);
    if (ec) {
        std::fprintf(stderr, "sound_preview: cannot create %s: %s\n", folder.string().c_str(),
                     ec.message().c_str());
        return 1;
    }

    // The column widths here match those of the row format in the loop below; change both
    // together.
    std::printf("%-20s %7s %3s %6s %6s %8s %9s %8s %8s %8s\n", "clip", "length", "ch", "rate", "peak",
                "rms dB", "dc", "seam", "step", "ms");
    double sequentialMs = 0.0, effectsMs = 0.0;
    std::size_t bytes = 0;
    bool ok = true;
    for (const hh::SynthClipInfo& info : hh::SynthClips::Catalogue()) {
        const auto start = Clock::now();
        const auto clip = hh::SynthClips::Generate(info.name);
        const double ms = MsSince(start);
        // Added before the result is checked, so the time spent on a clip that failed still
        // counts.
        sequentialMs += ms;
        if (!info.loops) effectsMs += ms;
        if (!clip) {
            std::fprintf(stderr, "sound_preview: %s was not made\n", info.name.c_str());
            ok = false;
            continue;
        }
        bytes += clip->MemoryBytes();
        const Figures f = Measure(*clip);
        std::printf("%-20s %7.3f %3d %6d %6.3f %8.1f %9.2e %8.4f %8.4f %8.1f%s\n", info.name.c_str(),
                    clip->Length(), clip->Channels(), clip->SampleRate(), f.peak, f.rmsDb, f.dc, f.seam,
                    f.typical, ms, info.loops ? "  loop" : "");
        const std::filesystem::path path = folder / (info.name + ".wav");
        if (!hh::WriteWav(*clip, path.string())) {
            std::fprintf(stderr, "sound_preview: cannot write %s\n", path.string().c_str());
            ok = false;
        }
    }

    // The whole PreloadAll call is timed, to set against the sum of the single times above. The
    // same object then supplies the clips for the mixed scene.
    hh::SynthClips clips;
    const auto start = Clock::now();
    clips.PreloadAll();
    const double parallelMs = MsSince(start);
    std::printf(
        "\n%zu clips, %.1f MB of samples; made one after another in %.0f ms (the effects %.0f ms), "
        "on all cores in %.0f ms\n",
        hh::SynthClips::Catalogue().size(), static_cast<double>(bytes) / (1024.0 * 1024.0), sequentialMs,
        effectsMs, parallelMs);

    const hh::AudioClip scene = PassingScene(clips);
    const std::filesystem::path scenePath = folder / "demo_enemy_passing.wav";
    if (!hh::WriteWav(scene, scenePath.string())) ok = false;
    std::printf("wrote %s\n", folder.string().c_str());
    // A clip that was not made or a file that was not written does not stop the run; it only turns
    // the exit status to 1.
    return ok ? 0 : 1;
}

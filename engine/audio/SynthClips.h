#pragma once
// Every sound the game plays, made by our own code: the game ships no media files.
//
//   name                     length (s)  loops  what
//   footstep_player_1..4     0.34               the player on wooden boards (heel, toe, creak)
//   footstep_enemy_1..3      0.6                the enemy: heavier, longer, the floor groans
//   door_open                1.8                handle, latch, a long hinge creak
//   door_close               1.3                short creak, slam, latch rattle
//   lock_open                1.45               key, wards clicking, the shackle's clank
//   pick                     0.4                taking something: rustle and a small knock
//   throw                    0.55               whoosh
//   eat                      1.1                three crunching bites
//   land                     0.8                a body landing on the floor
//   jump                     0.45               push-off and cloth
//   catch_sting              3.6                caught: boom, string cluster, screech (stereo)
//   menu_music               24.0        yes    a broken music box over pads (stereo)
//   level_music              32.0        yes    dark drone, wind, sparse piano and bells (stereo)
//   chase_music              12.8        yes    150 bpm pulse, bass ostinato, strings (stereo)
//   loading_music            12.0        yes    a held chord and a slow heartbeat (stereo)
//
// "footstep_player" and "footstep_enemy" name the first variant; Variants() lists them all so the
// footsteps can pick one per step. Effects are mono at 44.1 kHz, music stereo at 22.05 kHz; each
// effect is peak-normalised (0.6-0.9, the sting 0.95) and each loop set to -17..-21 dBFS RMS;
// none has DC, the effects start and end at silence, and the loops join sample to sample.
//
// Cost: about 17 MB of samples when all are made (the four loops 14 MB). Making everything takes
// roughly 0.4-0.6 s of one desktop core in Release, nine tenths of it the music; the effects alone
// under 0.15 s. Hence: effects at start-up, each loop while its scene loads, or PreloadAll() on
// every core.
#include <cstddef>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/audio/AudioClip.h"

namespace hh {

struct SynthClipInfo {
    std::string name;
    double minLength;  // seconds: what the generator promises
    double maxLength;
    bool loops;  // made to loop seamlessly
};

class SynthClips {
public:
    // Every clip that can be generated, in the table's order (variants listed one by one).
    static const std::vector<SynthClipInfo>& Catalogue();
    // The catalogue entry for a name or alias; nullptr for an unknown name.
    static const SynthClipInfo* Find(std::string_view name);
    // The variants of a sound ("footstep_player" -> its four); {name} for a single clip, empty for
    // an unknown name.
    static std::vector<std::string> Variants(std::string_view name);
    // Makes the clip afresh (nothing cached); nullptr for an unknown name.
    static std::shared_ptr<const AudioClip> Generate(std::string_view name);

    // The clip, made on first use and kept; nullptr for an unknown name. Main thread.
    std::shared_ptr<const AudioClip> Get(std::string_view name);
    // Makes the named clips not yet made (unknown names are skipped), spread over up to `threads`
    // threads including the caller (0: one per core). The effects take tens of milliseconds; a
    // music loop up to a couple of hundred, so make it while a scene loads, not in its first frame.
    void Preload(const std::vector<std::string>& names, int threads = 0);
    void PreloadAll(int threads = 0);
    static std::vector<std::string> EffectNames();  // every clip that is not a music loop
    static std::vector<std::string> MusicNames();
    int CachedCount() const { return static_cast<int>(cache.size()); }
    std::size_t MemoryBytes() const;  // sample memory of the cached clips

private:
    std::map<std::string, std::shared_ptr<const AudioClip>, std::less<>> cache;
};

}  // namespace hh

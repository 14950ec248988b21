#pragma once
// The level's music player: one audio source on its own object that plays
// either the level music or the chase music. It decides nothing itself: the
// player controller calls one of its two play operations every frame.
// Each assigns its clip (the same clip is no change) and starts playback only
// when the source is silent, so called frame after frame the music runs on
// without a restart; switching operations puts the other clip in, which then
// plays from its beginning; and a clip that ended starts again next frame.
#include "engine/audio/AudioSource.h"
#include "engine/core/Component.h"
#include "engine/core/TypeRegistry.h"

namespace hh {

class SoundContr : public Component {
public:
    Ref<AudioSource> audioSource;  // the source on this object, taken on creation
    AudioClipRef musicClip;        // the level's background music
    AudioClipRef catchClip;        // played while the enemy chases the player

    /// Takes the source and starts it at the stored "Volume" (the player's
    /// first frame then sets the stored "MusicVolume").
    void OnCreate() override;

    void PlayMusicSound();
    void PlayCatchSound();

    static void Register(TypeBuilder<SoundContr>& t);

private:
    void PlayClip(const AudioClipRef& clip);
};

}  // namespace hh

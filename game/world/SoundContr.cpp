/*
 * Sets the source's volume on creation and sends both play operations through one helper, which
 * does nothing without a source.
 */
#include "game/world/SoundContr.h"

#include "engine/core/Engine.h"
#include "engine/core/SceneObject.h"
#include "engine/prefs/PreferenceStore.h"

namespace hh {

// With no preference store the source keeps the volume it already has.
void SoundContr::OnCreate() {
    audioSource.Reset(Object().GetComponent<AudioSource>());
    if (audioSource && GetEngine().HasPrefs()) audioSource->SetVolume(GetEngine().Prefs().GetFloat("Volume"));
}

void SoundContr::PlayClip(const AudioClipRef& clip) {
    if (!audioSource) return;
    audioSource->SetClip(clip);
    // Tested after the clip is assigned, so if the change stops the source, playback restarts in
    // this same call.
    if (!audioSource->IsPlaying()) audioSource->Play();
}

void SoundContr::PlayMusicSound() {
    PlayClip(musicClip);
}

void SoundContr::PlayCatchSound() {
    PlayClip(catchClip);
}

void SoundContr::Register(TypeBuilder<SoundContr>& t) {
    t.Field("audioSource", &SoundContr::audioSource)
        .Field("musicClip", &SoundContr::musicClip)
        .Field("catchClip", &SoundContr::catchClip)
        .Method("PlayMusicSound", &SoundContr::PlayMusicSound)
        .Method("PlayCatchSound", &SoundContr::PlayCatchSound);
}

}  // namespace hh

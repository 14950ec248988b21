/*
 * Enters the sound source and listener component types in the registry by name.
 */
#include "engine/audio/AudioTypes.h"

#include "engine/audio/AudioSource.h"
#include "engine/core/TypeRegistry.h"

namespace hh {
void RegisterAudioTypes(TypeRegistry& types) {
    types.Add<AudioSource>("AudioSource");
    types.Add<AudioListener>("AudioListener");
}
}  // namespace hh

#pragma once

namespace hh {
class TypeRegistry;
/// AudioSource, AudioListener.
void RegisterAudioTypes(TypeRegistry& types);
}  // namespace hh

#pragma once

namespace hh {
class TypeRegistry;
/// NavAgent.
void RegisterNavTypes(TypeRegistry& types);
}  // namespace hh

#pragma once
// Registers the interface components: Canvas, RectLayout, Panel, Image, Text,
// Button, Slider, Toggle.
namespace hh {

class TypeRegistry;

void RegisterUiTypes(TypeRegistry& registry);

}  // namespace hh

/*
 * Adds the interface components to a registry, each under a string equal to its class name; the
 * strings are separate literals, so renaming a class does not change its registered name.
 */
#include "engine/ui/UiTypes.h"

#include "engine/core/TypeRegistry.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Panel.h"
#include "engine/ui/RectLayout.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"

namespace hh {

void RegisterUiTypes(TypeRegistry& registry) {
    registry.Add<Canvas>("Canvas");
    registry.Add<RectLayout>("RectLayout");
    registry.Add<Panel>("Panel");
    registry.Add<Image>("Image");
    registry.Add<Text>("Text");
    registry.Add<Button>("Button");
    registry.Add<Slider>("Slider");
    registry.Add<Toggle>("Toggle");
}

}  // namespace hh

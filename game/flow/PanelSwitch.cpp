/*
 * Switches its own object's active state; Show and Hide are fixed cases of SetShown, and bindings
 * can use any of the three.
 */
#include "game/flow/PanelSwitch.h"

#include "engine/core/SceneObject.h"

namespace hh {

void PanelSwitch::Show() {
    SetShown(true);
}

void PanelSwitch::Hide() {
    SetShown(false);
}

void PanelSwitch::SetShown(bool shown) {
    Object().SetActive(shown);
}

void PanelSwitch::Register(TypeBuilder<PanelSwitch>& t) {
    t.Method("Show", &PanelSwitch::Show)
        .Method("Hide", &PanelSwitch::Hide)
        .Method("SetShown", &PanelSwitch::SetShown);
}

}  // namespace hh

/*
 * Registers a panel's colour and finger blocking as fields under their names.
 */
#include "engine/ui/Panel.h"

#include "engine/core/TypeRegistry.h"

namespace hh {

void Panel::Register(TypeBuilder<Panel>& t) {
    t.Field("color", &Panel::color).Field("raycastTarget", &Panel::raycastTarget);
}

}  // namespace hh

#pragma once
// Shows and hides its own object from a widget's event (a menu button that
// opens a panel), since scene bindings call behaviours' operations only.
#include "engine/core/Component.h"
#include "engine/core/TypeRegistry.h"

namespace hh {

class PanelSwitch : public Component {
public:
    void Show();
    void Hide();
    void SetShown(bool shown);

    static void Register(TypeBuilder<PanelSwitch>& t);
};

}  // namespace hh

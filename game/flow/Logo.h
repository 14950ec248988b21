#pragma once
// The logo scene's behaviour: shows the logo until the application has drawn
// its 180th frame, then loads the main menu.
#include "engine/core/Component.h"
#include "engine/core/TypeRegistry.h"

namespace hh {

class Logo : public Component {
public:
    /// Frames since the application started (not seconds) before the menu loads.
    static constexpr long long kMenuFrame = 180;

    void OnStart() override;

    static void Register(TypeBuilder<Logo>&) {}

private:
    Sequence WaitForMenu();
};

}  // namespace hh

#pragma once
// Leaves for the scene "SchoolSceneMenu" in the frame the escape key goes down.
#include "engine/core/Component.h"
#include "engine/core/TypeRegistry.h"

namespace hh {

class SceneExit : public Component {
public:
    SceneExit();
    void OnUpdate() override;

    static void Register(TypeBuilder<SceneExit>&) {}
};

}  // namespace hh

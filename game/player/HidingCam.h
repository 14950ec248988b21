#pragma once
// A hiding place (the trigger volume named "Bed"): its first child is a
// camera object that shows the view from inside while the player hides. The
// player turns it left and right with the look input, with no limit and no
// pitch. It turns every frame the hiding place is active, shown or not, so
// it keeps whatever heading the look input gave it meanwhile.
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/TypeRegistry.h"

namespace hh {

class HidingCam : public Component {
public:
    Ref<SceneObject> hideCameraObject;                // the first child, taken and hidden on the first frame
    Quat hideCameraRotation{1.0f, 0.0f, 0.0f, 0.0f};  // its accumulated local rotation
    float lookSensitivity = 0.0f;  // degrees per unit of look input: the stored "Sensitivity"

    HidingCam();

    void OnStart() override;
    void OnUpdate() override;

    void ActivateHideCamera();
    void DisActivateHideCamera();

    static void Register(TypeBuilder<HidingCam>& t);
};

}  // namespace hh

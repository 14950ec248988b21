#pragma once
// An on/off switch: a click flips it. onValueChanged fires whenever isOn
// actually changes, by a click or by code (SetIsOn); SetIsOnWithoutNotify
// changes it silently. The optional checkmark object is shown while it is on.
#include "engine/core/Ref.h"
#include "engine/ui/UiEvent.h"
#include "engine/ui/Widget.h"

namespace hh {

template <class T>
class TypeBuilder;

class Toggle : public Widget {
public:
    Toggle() { SetWantsSync(true); }

    bool interactable = true;
    Ref<SceneObject> checkmark;
    UiBoolEvent onValueChanged;

    bool IsOn() const { return isOn_; }
    void SetIsOn(bool on);
    void SetIsOnWithoutNotify(bool on) { isOn_ = on; }

    bool HandlesPointer() const override { return true; }
    bool Interactable() const override { return interactable; }
    void OnPointerDown(const PointerEvent& e) override;
    void OnPointerUp(const PointerEvent& e, bool over) override;
    void OnPointerCancel() override { pressed_ = false; }
    void SyncVisuals() override;
    static void Register(TypeBuilder<Toggle>& t);

private:
    bool isOn_ = false;
    bool pressed_ = false;
    int64_t finger_ = 0;
};

}  // namespace hh

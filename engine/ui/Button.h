#pragma once
// A push button. A finger that goes down on it and lifts over it is a click
// (onClick); onPointerDown and onPointerUp report the press and the lift
// wherever the finger lifts (a charge-and-release button). A button that is not
// interactable takes no new press and gives no click; a press already under
// way when it stops being interactable still gets its lift. Its child objects
// (a sign, a lock mark) are ordinary objects the game shows and hides.
//
// Each event calls the scene's bindings, then the listeners added at run time
// (onClick.AddListener / onClick.RemoveAllListeners).
#include <cstdint>
#include <utility>

#include "engine/core/Math.h"
#include "engine/ui/EnumField.h"
#include "engine/ui/UiEvent.h"
#include "engine/ui/Widget.h"

namespace hh {

template <class T>
class TypeBuilder;

/// What the renderer shows.
enum class ButtonState { Normal, Pressed, Disabled };

template <>
struct EnumNames<ButtonState> {
    static constexpr const char* kTypeName = "button state";
    static constexpr std::pair<ButtonState, const char*> kNames[] = {{ButtonState::Normal, "normal"},
                                                                     {ButtonState::Pressed, "pressed"},
                                                                     {ButtonState::Disabled, "disabled"}};
};

class Button : public Widget {
public:
    bool interactable = true;
    UiEvent onClick;
    UiEvent onPointerDown;
    UiEvent onPointerUp;
    // Tints over the button's graphics for each state.
    Color normalColor{1.0f, 1.0f, 1.0f, 1.0f};
    Color pressedColor{0.78f, 0.78f, 0.78f, 1.0f};
    Color disabledColor{0.78f, 0.78f, 0.78f, 0.5f};

    bool IsPressed() const { return pressed_; }
    ButtonState State() const;
    Color Tint() const;

    bool HandlesPointer() const override { return true; }
    bool Interactable() const override { return interactable; }
    void OnPointerDown(const PointerEvent& e) override;
    void OnPointerUp(const PointerEvent& e, bool over) override;
    void OnPointerCancel() override;
    static void Register(TypeBuilder<Button>& t);

private:
    bool pressed_ = false;
    int64_t finger_ = 0;
};

}  // namespace hh

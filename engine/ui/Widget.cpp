/*
 * Marks the layout dirty when a widget is enabled or disabled, so the next layout adds or drops
 * it.
 */
#include "engine/ui/Widget.h"

#include "engine/core/Engine.h"
#include "engine/ui/UiSystem.h"

namespace hh {

void Widget::OnEnable() {
    if (UiSystem* ui = UiSystem::Of(GetEngine())) ui->MarkDirty();
}

void Widget::OnDisable() {
    // Runs whether or not a finger is held, so overrides must accept a cancel without a press.
    OnPointerCancel();
    canvas_ = nullptr;
    if (UiSystem* ui = UiSystem::Of(GetEngine())) ui->MarkDirty();
}

}  // namespace hh

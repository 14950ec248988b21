#pragma once
// The automation protocol's interface and input operations (docs/automation-ui.md):
// tap, press, release, slider, toggle, widget, screen on widgets; axis, button,
// touch on the input system and its two virtual input managers.
namespace hh {

class AutomationOps;

void RegisterUiAutomation(AutomationOps& ops);

}  // namespace hh

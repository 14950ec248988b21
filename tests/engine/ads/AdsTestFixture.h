#pragma once
// A headless engine with every system (the AdsSystem among them) and a tap on
// interface objects as a finger gives it, for the advertising stand-ins' tests.
#include <gtest/gtest.h>

#include <string>

#include "engine/ads/AdsSystem.h"
#include "engine/core/Engine.h"
#include "engine/ui/Button.h"
#include "engine/ui/UiSystem.h"
#include "support/TestEngine.h"

namespace hh::test {

// 1/8 s frames: load and close delays fall on whole frames, with no rounding.
constexpr double kAdFrame = 0.125;

inline TestEngineOptions WithSystems() {
    TestEngineOptions o;
    o.installSystems = true;
    return o;
}

/// Whether the object at `path` is shown (active in the hierarchy).
inline bool Shown(Engine& engine, const std::string& path) {
    SceneObject* o = engine.FindPath(path);
    return o && o->ActiveInHierarchy();
}

/// A finger down and up on the button at `path`, as the interface routes it; false when
/// the finger would not reach that button (hidden, covered).
inline bool TapButton(Engine& engine, const std::string& path) {
    SceneObject* o = engine.FindPath(path);
    UiSystem* ui = UiSystem::Of(engine);
    if (!o || !ui || !o->ActiveInHierarchy()) return false;
    auto* button = o->GetComponent<Button>();
    if (!button) return false;
    ui->UpdateLayout();
    const Vec2 at = button->ScreenRect().Center();
    if (ui->HitTest(at).handler != button) return false;
    const int64_t finger = ui->NewAutomationFinger();
    ui->PointerDown(finger, at);
    ui->PointerUp(finger, at);
    return true;
}

}  // namespace hh::test

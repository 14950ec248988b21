#include "game/bot/BotHands.h"

#include <algorithm>

#include "engine/core/Engine.h"
#include "engine/core/SceneObject.h"
#include "engine/input/Input.h"
#include "engine/ui/UiAutomation.h"
#include "game/controls_ads/ControlTypeScript.h"
#include "game/player/FirstPersonController.h"
#include "game/player/LookHelper.h"

namespace hh {

BotHands::BotHands(Engine& engine) : engine_(engine) {
    RegisterUiAutomation(ops_);
}

bool BotHands::Op(const Json& request) {
    const Json reply = ops_.Handle(engine_, request);
    if (reply.value("ok", false)) {
        lastError_.clear();
        return true;
    }
    lastError_ = reply.value("error", std::string("refused"));
    return false;
}

bool BotHands::Shown(std::string_view path) const {
    const SceneObject* o = engine_.FindPath(path);
    return o && o->ActiveInHierarchy();
}

bool BotHands::Tap(std::string_view path) {
    return Op(Json{{"op", "tap"}, {"path", std::string(path)}});
}

bool BotHands::Press(std::string_view path) {
    return Op(Json{{"op", "press"}, {"path", std::string(path)}});
}

bool BotHands::Release(std::string_view path) {
    return Op(Json{{"op", "release"}, {"path", std::string(path)}});
}

bool BotHands::SetSlider(std::string_view path, float value) {
    return Op(Json{{"op", "slider"}, {"path", std::string(path)}, {"value", value}});
}

std::string BotHands::ControlSet() const {
    if (Shown(kSwipeControls)) return kSwipeControls;
    if (Shown(kJoystickControls)) return kJoystickControls;
    return {};
}

void BotHands::Move(float forward, float right) {
    Input* input = Input::Of(engine_);
    if (!input) return;
    const std::string set = ControlSet();
    if (set.empty() || !Shown(set + "/MoveJoystick")) forward = right = 0.0f;
    input->Virtual().SetAutomationAxis("Vertical", std::clamp(forward, -1.0f, 1.0f));
    input->Virtual().SetAutomationAxis("Horizontal", std::clamp(right, -1.0f, 1.0f));
}

void BotHands::Look(const FirstPersonController& player, float yawDegrees, float pitchDegrees) {
    Input* input = Input::Of(engine_);
    if (!input) return;
    const float xs = player.m_MouseLook.xSensitivity;
    const float ys = player.m_MouseLook.ySensitivity;
    float x = xs != 0.0f ? yawDegrees / xs : 0.0f;
    // Look input up lowers the pitch.
    float y = ys != 0.0f ? -pitchDegrees / ys : 0.0f;
    const std::string set = ControlSet();
    if (ControlTypeScript::controlType == 0) {
        // The touch area reports a finger's movement in canvas units this frame.
        if (set != kSwipeControls || !Shown(set + "/LookArea")) x = y = 0.0f;
        input->Controls().SetAutomationAxis("Horizontal1", x * LookHelper::kSwipeDivisor);
        input->Controls().SetAutomationAxis("Vertical1", y * LookHelper::kSwipeDivisor);
        input->Virtual().SetAutomationAxis("Horizontal1", 0.0f);
        input->Virtual().SetAutomationAxis("Vertical1", 0.0f);
    } else {
        // A joystick deflection turns at most the sensitivity's degrees a frame.
        if (set != kJoystickControls || !Shown(set + "/LookJoystick")) x = y = 0.0f;
        input->Virtual().SetAutomationAxis("Horizontal1", std::clamp(x, -1.0f, 1.0f));
        input->Virtual().SetAutomationAxis("Vertical1", std::clamp(y, -1.0f, 1.0f));
        input->Controls().SetAutomationAxis("Horizontal1", 0.0f);
        input->Controls().SetAutomationAxis("Vertical1", 0.0f);
    }
}

void BotHands::Run(bool held) {
    if (held == runHeld_) {
        // A run button that went away (the controls were hidden) let go of the finger with it.
        if (held && !Shown(runPath_)) runHeld_ = false;
        return;
    }
    if (held) {
        const std::string set = ControlSet();
        if (set.empty()) return;
        runPath_ = set + "/RunButton";
        runHeld_ = Press(runPath_);
    } else {
        Release(runPath_);
        runHeld_ = false;
    }
}

void BotHands::Idle() {
    Move(0.0f, 0.0f);
    if (Input* input = Input::Of(engine_)) {
        for (VirtualAxisSet* set : {static_cast<VirtualAxisSet*>(&input->Virtual()),
                                    static_cast<VirtualAxisSet*>(&input->Controls())}) {
            set->SetAutomationAxis("Horizontal1", 0.0f);
            set->SetAutomationAxis("Vertical1", 0.0f);
        }
    }
    Run(false);
}

void BotHands::Forget() {
    runHeld_ = false;
    runPath_.clear();
}

}  // namespace hh

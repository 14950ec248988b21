#pragma once
// A headless engine with the interface and input systems and their types, a
// behaviour whose operations widgets can be bound to, and finger helpers.
#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>

#include "engine/core/Engine.h"
#include "engine/core/SceneLibrary.h"
#include "engine/core/TypeRegistry.h"
#include "engine/input/Input.h"
#include "engine/input/InputTypes.h"
#include "engine/ui/UiSystem.h"
#include "engine/ui/UiTypes.h"
#include "support/TestEngine.h"

namespace hh {
inline void PrintTo(const Rect& r, std::ostream* os) {
    *os << "{" << r.x << ", " << r.y << ", " << r.w << ", " << r.h << "}";
}
}  // namespace hh

namespace hh::test {

/// Counts what the widgets call on it.
struct Probe : Component {
    int hits = 0;
    int downs = 0;
    int ups = 0;
    int level = 0;
    int valueCalls = 0;
    float lastValue = -1.0f;
    int flagCalls = 0;
    bool lastFlag = false;
    void Hit() { ++hits; }
    void Down() { ++downs; }
    void Up() { ++ups; }
    void SetLevel(int l) { level = l; }
    void OnValue(float v) {
        ++valueCalls;
        lastValue = v;
    }
    void OnFlag(bool b) {
        ++flagCalls;
        lastFlag = b;
    }
    void Pair(int, int) {}
    static void Register(TypeBuilder<Probe>& t) {
        t.Method("Hit", &Probe::Hit)
            .Method("Down", &Probe::Down)
            .Method("Up", &Probe::Up)
            .Method("SetLevel", &Probe::SetLevel)
            .Method("OnValue", &Probe::OnValue)
            .Method("OnFlag", &Probe::OnFlag)
            .Method("Pair", &Probe::Pair);
    }
};

class UiFixture : public ::testing::Test {
protected:
    UiFixture() {
        RegisterUiTypes(te->Types());
        RegisterInputTypes(te->Types());
        te->Types().Add<Probe>("Probe");
        input = te->AddSystem(std::make_unique<Input>());
        ui = te->AddSystem(std::make_unique<UiSystem>());
    }

    /// Loads a scene; false (with the message in `error`) when it is refused.
    bool TryLoad(const std::string& json, std::string* error) {
        te->Scenes().AddSceneText("scene", json);
        return te->LoadSceneNow("scene", error);
    }

    SceneObject* Obj(const std::string& path) {
        SceneObject* o = te->FindPath(path);
        EXPECT_NE(o, nullptr) << "no object " << path;
        return o;
    }
    template <class T>
    T* Get(const std::string& path) {
        SceneObject* o = Obj(path);
        T* c = o ? o->GetComponent<T>() : nullptr;
        EXPECT_NE(c, nullptr) << path;
        return c;
    }

    void Down(int64_t finger, Vec2 p) { input->Queue(InputEvent::TouchDown(finger, p)); }
    void Move(int64_t finger, Vec2 p) { input->Queue(InputEvent::TouchMove(finger, p)); }
    void Up(int64_t finger, Vec2 p) { input->Queue(InputEvent::TouchUp(finger, p)); }
    void Frame() { te.Frames(1); }
    /// A finger down and up at one point within a frame.
    void Tap(Vec2 p, int64_t finger = 1) {
        Down(finger, p);
        Up(finger, p);
        Frame();
    }

    TestEngine te;
    Input* input = nullptr;
    UiSystem* ui = nullptr;
};

}  // namespace hh::test

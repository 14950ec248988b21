#pragma once

namespace hh {

/// Clocks of one engine. All in seconds; "game" time is scaled by timeScale.
struct Time {
    static constexpr double kFixedStep = 0.02;  // physics tick, game seconds
    static constexpr int kMaxFixedStepsPerFrame = 8;  // a slow frame never spirals

    double timeScale = 1.0;       // 0 pauses game time; physics, waits and animation stop
    double deltaTime = 0.0;       // game time of this frame (0 while paused); kFixedStep inside physics ticks
    double unscaledDeltaTime = 0.0;
    double time = 0.0;            // game time since start-up
    double unscaledTime = 0.0;    // real (or headless fixed) time since start-up
    double sceneStartTime = 0.0;  // `time` when the current scene loaded
    double fixedTime = 0.0;       // game time of the last physics tick
    long long frameCount = 0;     // frames since the application started; 1 in the first frame
    bool inFixedStep = false;

    double TimeSinceSceneLoad() const { return time - sceneStartTime; }
    /// The frame time a behaviour sees: the fixed step inside physics ticks.
    float DeltaTime() const { return static_cast<float>(inFixedStep ? kFixedStep : deltaTime); }
};

}  // namespace hh

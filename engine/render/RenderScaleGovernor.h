#pragma once
// Picks the 3D view's render scale (RenderSystem::SetRenderScale) from the
// frame intervals a platform measures, so that a slow device (a phone's
// browser, a software rasteriser) keeps a playable frame rate by drawing the
// world at a lower resolution while the interface stays sharp.
//
// Its floor is a share of the screen's points, not of its pixels: a phone
// drawing two pixels per point may go to half the scale one drawing one may.
// It starts at the scale that keeps the 3D view within a pixel budget, then
// looks at each half second of frames: slower than the slow mark, it lowers
// the scale at once (by the square root of the shortfall: the rasteriser's
// work goes with the pixel count, which goes with the square of the scale);
// faster than the fast mark for two seconds on end, it raises it by a step.
// The gap between the marks keeps it from swinging. A single long frame (a
// scene load, a tab coming back) is left out of the count; two in a row lower
// the scale at once by the largest step.
namespace hh {

class RenderScaleGovernor {
public:
    struct Limits {
        float minScale = 0.35f;               // never below this share of the screen's points [0.125..1]
        double pixelBudget = 1280.0 * 720.0;  // the 3D view's pixels at most (the starting scale)
        // A mean frame interval above this lowers the scale. A display at 60 Hz shows a frame that
        // misses one refresh at the next: 30 a second is met only with some frames to spare.
        double slowSeconds = 1.0 / 32.0;
        double fastSeconds = 1.0 / 45.0;      // below this for raiseAfter seconds raises it
        double raiseAfter = 2.0;              // seconds
        double window = 0.5;                  // seconds of frames per judgement
        double hitchSeconds = 0.25;           // a frame longer than this alone is left out
    };

    RenderScaleGovernor() = default;
    explicit RenderScaleGovernor(const Limits& limits) : limits_(limits) {}

    /// For a screen of width x height pixels at `pixelsPerPoint` (a browser's device
    /// pixel ratio; 1 on a desktop): the scale goes back to the budget's (at most 1),
    /// and what was measured is forgotten. Call it when the size changes.
    void Reset(int width, int height, float pixelsPerPoint = 1.0f);
    /// The lowest scale this screen allows.
    float MinScale() const { return minScale_; }
    /// One frame's interval in seconds; returns the scale to draw the next one at.
    float Frame(double seconds);
    float Scale() const { return scale_; }
    /// The highest scale this screen size allows (the pixel budget's).
    float MaxScale() const { return maxScale_; }

private:
    Limits limits_;
    float scale_ = 1.0f;
    float maxScale_ = 1.0f;
    float minScale_ = 0.35f;
    double windowTime_ = 0.0;
    int windowFrames_ = 0;
    double fastTime_ = 0.0;
    int longFrames_ = 0;  // frames over hitchSeconds in a row
};

}  // namespace hh

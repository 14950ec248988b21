#pragma once
// Turns the interface into quads, back to front: every shown canvas in sort
// order with its widgets in hierarchy order (later siblings on top), then the
// overlay's labels on top of everything. No GL here: UiRenderer draws the batch.
//
// What each widget looks like:
//   Panel        its rectangle in `color`.
//   Image        `color` over its shape (rectangle; rounded with cornerRadius;
//                circle: a disc in a square, a pill in a longer rectangle),
//                showing a built-in sprite (UiSprites.h) or a render target
//                (`texture`, via the TextureLookup; nothing while it has none)
//                cut to that shape; fillAmount cuts it from the left, from the
//                bottom, or clockwise from the top.
//   Text         its text in its rectangle, wrapped, aligned, at
//                fontSize × canvas scale pixels.
//   Button       no look of its own: the Panels and Images on its object are
//                multiplied by its tint (normal, pressed, disabled colour).
//   Slider, Toggle, Joystick, TouchButton: a plain default look for each part
//                the scene does not give itself. A Panel or Image on the
//                widget's own object replaces the track / box / base ring /
//                round button; a slider's fillRect and handleRect, a toggle's
//                checkmark and a joystick's knob objects replace the fill, the
//                handle, the check mark and the knob. A TouchButton's own
//                graphics are darkened while it is held, like a pressed Button.
//   TouchArea    invisible (touchAreaHintAlpha > 0: a faint white hint).
// Hidden objects and disabled widgets draw nothing.
#include <set>
#include <string>
#include <string_view>

#include "engine/core/Math.h"
#include "engine/render/TextLayout.h"
#include "engine/render/TextureLookup.h"
#include "engine/render/UiBatch.h"

namespace hh {

class Engine;
class GlyphAtlas;
class Image;
class Joystick;
class SceneObject;
class Slider;
class Text;
class Toggle;
class TouchButton;
class Widget;

class UiPainter {
public:
    explicit UiPainter(GlyphAtlas& atlas) : atlas_(atlas) {}

    float touchAreaHintAlpha = 0.0f;  // 0..1

    /// The whole interface of the engine's UiSystem (nothing without one),
    /// laid out for this frame first.
    void Build(Engine& engine, const TextureLookup& textures, UiBatch& out);

    /// Text in a rectangle (screen pixels), as a Text widget or an overlay label draws it.
    void AddText(UiBatch& out, std::string_view utf8, const Rect& rect, const TextLayout::Settings& settings,
                 Color color);
    /// A plain shape (null: the rectangle) in one colour.
    void AddSolid(UiBatch& out, const Rect& rect, Color color, const UiShape* shape = nullptr);

private:
    void AddWidget(UiBatch& out, Widget& w, const TextureLookup& textures);
    void AddImage(UiBatch& out, const Image& image, Color tint, const TextureLookup& textures);
    void AddSlider(UiBatch& out, const Slider& slider);
    void AddToggle(UiBatch& out, const Toggle& toggle);
    void AddJoystick(UiBatch& out, const Joystick& stick);
    void AddTouchButton(UiBatch& out, const TouchButton& button);
    void AddSprite(UiBatch& out, std::string_view name, const Rect& rect, Color color);
    bool LogOnce(std::set<std::string, std::less<>>& seen, std::string_view name);

    GlyphAtlas& atlas_;
    TextLayout layout_;
    std::set<std::string, std::less<>> missingSprites_;
    std::set<std::string, std::less<>> missingTextures_;
};

}  // namespace hh

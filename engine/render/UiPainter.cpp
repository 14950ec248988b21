/*
 * Walks the widgets of the engine's UiSystem in drawing order and turns them into coloured quads
 * in a UiBatch. Build refreshes the layout, hands the shown widgets to AddWidget, which picks a
 * routine by dynamic type, and adds the overlay's labels last. Solid parts, sprites and glyphs are
 * taken from the same atlas, so they can share a draw command; an Image showing a render target
 * cannot. Default looks give way where the widget's object or its linked parts bring their own
 * graphics.
 */
#include "engine/render/UiPainter.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/input/Joystick.h"
#include "engine/input/TouchArea.h"
#include "engine/input/TouchButton.h"
#include "engine/render/GlyphAtlas.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Overlay.h"
#include "engine/ui/Panel.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"
#include "engine/ui/UiSystem.h"

namespace hh {

namespace {

// The default looks: light parts on a dark translucent ground, readable over a dark house.
constexpr Color kTrack{0.16f, 0.16f, 0.18f, 0.85f};
constexpr Color kFill{0.88f, 0.88f, 0.92f, 1.0f};
constexpr Color kHandle{1.0f, 1.0f, 1.0f, 1.0f};
constexpr Color kBox{0.95f, 0.95f, 0.95f, 1.0f};
constexpr Color kBoxEdge{0.25f, 0.25f, 0.28f, 1.0f};
constexpr Color kCheck{0.12f, 0.12f, 0.14f, 1.0f};
constexpr Color kControlRing{1.0f, 1.0f, 1.0f, 0.45f};
constexpr Color kControlFill{1.0f, 1.0f, 1.0f, 0.15f};
constexpr Color kControlHeldFill{1.0f, 1.0f, 1.0f, 0.4f};
constexpr Color kKnob{1.0f, 1.0f, 1.0f, 0.6f};
constexpr Color kKnobHeld{1.0f, 1.0f, 1.0f, 0.85f};
constexpr Color kHeldTint{0.78f, 0.78f, 0.78f, 1.0f};  // as a Button's default pressedColor
constexpr float kUnavailableAlpha = 0.5f;              // sliders and toggles that are not interactable

// A disabled Panel or Image does not count, so switching it off brings the widget's default look
// back.
bool HasOwnGraphic(const SceneObject& o) {
    for (const auto& c : o.Components()) {
        if (!c->IsActiveAndEnabled()) continue;
        if (dynamic_cast<const Panel*>(c.get()) || dynamic_cast<const Image*>(c.get())) return true;
    }
    return false;
}

/// What the Panels and Images of an object are multiplied by.
Color GraphicTint(const SceneObject& o) {
    // The first active Button, or held TouchButton, in component order decides; tints are not
    // multiplied together. A TouchButton that is not held is passed over, so a Button after it can
    // still give the tint.
    for (const auto& c : o.Components()) {
        if (!c->IsActiveAndEnabled()) continue;
        if (auto* b = dynamic_cast<const Button*>(c.get())) return b->Tint();
        if (auto* t = dynamic_cast<const TouchButton*>(c.get()); t && t->IsHeld()) return kHeldTint;
    }
    return Color(1.0f);
}

Rect Square(Vec2 centre, float side) {
    return Rect{centre.x - side * 0.5f, centre.y - side * 0.5f, side, side};
}

}  // namespace

// True just the first time a name enters the given set, so a problem met on every frame gives one
// log line. The transparent comparator lets find take the string_view without building a string.
bool UiPainter::LogOnce(std::set<std::string, std::less<>>& seen, std::string_view name) {
    if (seen.find(name) != seen.end()) return false;
    seen.emplace(name);
    return true;
}

void UiPainter::Build(Engine& engine, const TextureLookup& textures, UiBatch& out) {
    // Cleared before the check for a UiSystem, so that without one the batch is empty instead of
    // holding the previous frame.
    out.Clear();
    UiSystem* ui = UiSystem::Of(engine);
    if (!ui) return;
    // Must come before the loop: the Add methods read screen rectangles that the layout computes.
    ui->UpdateLayout();
    for (Widget* w : ui->DrawOrder())
        if (w->IsActiveAndEnabled() && w->GetCanvas()) AddWidget(out, *w, textures);
    for (const OverlayLabel& label : ui->GetOverlay().Labels()) {
        TextLayout::Settings s;
        s.pixels = static_cast<float>(label.style.fontSize);
        s.anchor = label.style.anchor;
        AddText(out, label.text, label.rect, s, label.style.color);
    }
}

void UiPainter::AddSolid(UiBatch& out, const Rect& rect, Color color, const UiShape* shape) {
    const AtlasRegion& w = atlas_.White();
    // All four corners get the middle of the white region, so the sampled value is the same across
    // the quad and filtering stays inside the region. A region at x = 10 with w = 4 gives u = 12.
    const float u = static_cast<float>(w.x) + w.w * 0.5f, v = static_cast<float>(w.y) + w.h * 0.5f;
    out.SetTexture(UiBatch::kAtlas);
    out.Quad(rect, u, v, u, v, color, shape);
}

void UiPainter::AddText(UiBatch& out, std::string_view utf8, const Rect& rect,
                        const TextLayout::Settings& settings, Color color) {
    // Written as a negated comparison so that a NaN alpha is dropped too.
    if (utf8.empty() || !(color.a > 0.0f)) return;
    // One layout object serves every text, so its glyphs are copied into the batch here, before
    // another call reuses it.
    layout_.Build(atlas_, utf8, rect, settings);
    out.SetTexture(UiBatch::kAtlas);
    for (const PlacedGlyph& g : layout_.Glyphs()) {
        const AtlasRegion& r = g.region;
        out.Quad(g.quad, static_cast<float>(r.x), static_cast<float>(r.y), static_cast<float>(r.x + r.w),
                 static_cast<float>(r.y + r.h), color);
    }
}

void UiPainter::AddSprite(UiBatch& out, std::string_view name, const Rect& rect, Color color) {
    const AtlasRegion* r = atlas_.Sprite(name);
    // A missing sprite is skipped without a log line, unlike in AddImage, which warns and falls
    // back to a plain shape.
    if (!r || r->Empty()) return;
    out.SetTexture(UiBatch::kAtlas);
    out.Quad(rect, static_cast<float>(r->x), static_cast<float>(r->y), static_cast<float>(r->x + r->w),
             static_cast<float>(r->y + r->h), color);
}

void UiPainter::AddWidget(UiBatch& out, Widget& w, const TextureLookup& textures) {
    const Rect& rect = w.ScreenRect();
    if (rect.Empty()) return;
    // The first matching cast wins, and a widget type without a branch draws nothing. The tint
    // from GraphicTint reaches Panels and Images; a Text on the same object keeps its own colour.
    if (auto* panel = dynamic_cast<Panel*>(&w)) {
        AddSolid(out, rect, panel->color * GraphicTint(w.Object()));
    } else if (auto* image = dynamic_cast<Image*>(&w)) {
        AddImage(out, *image, GraphicTint(w.Object()), textures);
    } else if (auto* text = dynamic_cast<Text*>(&w)) {
        TextLayout::Settings s;
        s.pixels = text->FontPixels();
        s.anchor = text->alignment;
        s.weight = text->bold ? FontWeight::Bold : FontWeight::Regular;
        AddText(out, text->text, rect, s, text->color);
    } else if (auto* slider = dynamic_cast<Slider*>(&w)) {
        AddSlider(out, *slider);
    } else if (auto* toggle = dynamic_cast<Toggle*>(&w)) {
        AddToggle(out, *toggle);
    } else if (auto* stick = dynamic_cast<Joystick*>(&w)) {
        AddJoystick(out, *stick);
    } else if (auto* button = dynamic_cast<TouchButton*>(&w)) {
        AddTouchButton(out, *button);
    } else if (dynamic_cast<TouchArea*>(&w)) {
        if (touchAreaHintAlpha > 0.0f)
            AddSolid(out, rect, Color(1.0f, 1.0f, 1.0f, std::min(1.0f, touchAreaHintAlpha)));
    }
}

// Works out the shape and the visible part separately, then picks the source: a render target
// first, then a sprite, then the plain colour.
void UiPainter::AddImage(UiBatch& out, const Image& image, Color tint, const TextureLookup& textures) {
    const Rect& rect = image.ScreenRect();
    const Color color = image.color * tint;
    const float f = image.FillFraction();
    if (f <= 0.0f || !(color.a > 0.0f)) return;

    UiShape shape;
    // The shape keeps the full rectangle while the quad below may shrink, so a partly filled
    // rounded Image keeps its corners where they belong and gets a straight edge at the cut.
    shape.rect = rect;
    bool shaped = image.shape != ImageShape::Rect;
    if (image.shape == ImageShape::Rounded)
        shape.radius = std::max(0.0f, image.cornerRadius) * image.CanvasScale();
    else if (image.shape == ImageShape::Circle)
        shape.radius = 0.5f * std::min(rect.w, rect.h);
    // The part shown, as fractions of the rectangle: x from the left, y from the top.
    float fx0 = 0.0f, fx1 = 1.0f, fy0 = 0.0f, fy1 = 1.0f;
    switch (image.fillMethod) {
        case FillMethod::Horizontal:
            fx1 = f;
            break;
        case FillMethod::Vertical:
            // Screen y grows downwards, so filling from the bottom removes the top: f = 0.25 in a
            // rectangle 100 px tall leaves a quad that starts 75 px down and is 25 px tall.
            fy0 = 1.0f - f;
            break;
        case FillMethod::Radial:
            shape.fill = f;
            // The radial cut is made per pixel from the angle around the shape's centre, so even a
            // plain rectangle has to pass a shape. The quad stays whole.
            shaped = true;
            break;
        default:
            break;
    }
    const Rect quad{rect.x + rect.w * fx0, rect.y + rect.h * fy0, rect.w * (fx1 - fx0), rect.h * (fy1 - fy0)};
    const UiShape* s = shaped ? &shape : nullptr;

    if (!image.texture.empty()) {
        const unsigned tex = textures ? textures(image.texture) : 0;
        // Zero is also UiBatch::kAtlas, so going on would show a piece of the atlas. The lookup is
        // asked again at the next Build, so the picture appears once it has a texture.
        if (tex == 0) {
            if (LogOnce(missingTextures_, image.texture))
                Log::Warn("an Image shows render target \"" + image.texture +
                          "\", which does not exist (yet)");
            return;
        }
        // Render targets have their first row at the bottom.
        out.SetTexture(tex);
        // The v coordinates are therefore flipped. With fy0 = 0.75 and fy1 = 1, v runs from 0.25
        // at the quad's top to 0 at its bottom, which is the lowest quarter of the picture.
        out.Quad(quad, fx0, 1.0f - fy0, fx1, 1.0f - fy1, color, s);
        out.SetTexture(UiBatch::kAtlas);
        return;
    }
    if (!image.sprite.empty()) {
        const AtlasRegion* r = atlas_.Sprite(image.sprite);
        if (r && !r->Empty()) {
            out.SetTexture(UiBatch::kAtlas);
            // The texels are cut by the same fractions as the quad, so a fill uncovers the sprite
            // and does not squeeze it: a region at x = 64, 32 wide, filled horizontally to 0.5
            // shows texels 64 to 80.
            out.Quad(quad, r->x + r->w * fx0, r->y + r->h * fy0, r->x + r->w * fx1, r->y + r->h * fy1, color,
                     s);
            return;
        }
        if (LogOnce(missingSprites_, image.sprite))
            Log::Warn("no sprite named \"" + image.sprite + "\"; the Image shows its plain shape");
    }
    AddSolid(out, quad, color, s);
}

void UiPainter::AddSlider(UiBatch& out, const Slider& slider) {
    const Rect& r = slider.ScreenRect();
    const bool horizontal =
        slider.direction == SliderDirection::LeftToRight || slider.direction == SliderDirection::RightToLeft;
    const bool reversed =
        slider.direction == SliderDirection::RightToLeft || slider.direction == SliderDirection::BottomToTop;
    const float alpha = slider.interactable ? 1.0f : kUnavailableAlpha;
    const float cross = horizontal ? r.h : r.w;
    // For a horizontal slider of 300 x 40 px the track is 14 px thick, starts 13 px below the top
    // and has 7 px corners; the handle below is 36 px across.
    const float thick = std::max(2.0f, cross * 0.35f);
    UiShape track;
    track.rect = horizontal ? Rect{r.x, r.y + (r.h - thick) * 0.5f, r.w, thick}
                            : Rect{r.x + (r.w - thick) * 0.5f, r.y, thick, r.h};
    track.radius = thick * 0.5f;
    if (!HasOwnGraphic(slider.Object())) AddSolid(out, track.rect, kTrack * Color(1, 1, 1, alpha), &track);

    const float t = slider.NormalizedValue();
    // For a right-to-left slider 300 px wide at t = 0.25, at is 0.75: the handle sits 225 px from
    // the left and the fill covers the last 75 px.
    const float at = reversed ? 1.0f - t : t;  // from the left or the top
    if (!slider.fillRect && t > 0.0f) {
        Rect fill = track.rect;
        if (horizontal) {
            fill.w = track.rect.w * t;
            if (reversed) fill.x = track.rect.x + track.rect.w - fill.w;
        } else {
            fill.h = track.rect.h * t;
            if (reversed) fill.y = track.rect.y + track.rect.h - fill.h;
        }
        // The fill's quad is cut by the track's shape, not by one of its own, so its outer end
        // follows the track's rounding and never sticks out of it at small values.
        AddSolid(out, fill, kFill * Color(1, 1, 1, alpha), &track);
    }
    if (!slider.handleRect) {
        const Vec2 c =
            horizontal ? Vec2(r.x + r.w * at, r.y + r.h * 0.5f) : Vec2(r.x + r.w * 0.5f, r.y + r.h * at);
        UiShape disc;
        // The disc is centred on the value's position, so at either end half of it lies beyond the
        // slider's rectangle.
        disc.rect = Square(c, cross * 0.9f);
        disc.radius = disc.rect.w * 0.5f;
        AddSolid(out, disc.rect, kHandle * Color(1, 1, 1, alpha), &disc);
    }
}

void UiPainter::AddToggle(UiBatch& out, const Toggle& toggle) {
    const Rect& r = toggle.ScreenRect();
    const float alpha = toggle.interactable ? 1.0f : kUnavailableAlpha;
    const float side = std::min(r.w, r.h);
    UiShape box;
    box.rect = Rect{r.x, r.y + (r.h - side) * 0.5f, side, side};  // at the left: a label may follow
    box.radius = side * 0.18f;
    if (!HasOwnGraphic(toggle.Object())) {
        AddSolid(out, box.rect, kBox * Color(1, 1, 1, alpha), &box);
        // The outline is a second quad over the filled box, with the same rectangle and corners. A
        // 40 px box gets a 3.2 px outline.
        UiShape edge = box;
        edge.ring = std::max(1.0f, side * 0.08f);
        AddSolid(out, box.rect, kBoxEdge * Color(1, 1, 1, alpha), &edge);
    }
    // Tested apart from the box: a toggle with its own graphic but no checkmark object still gets
    // the default mark, at the place the default box would have.
    if (!toggle.checkmark && toggle.IsOn())
        AddSprite(out, "check", Square(box.rect.Center(), side * 0.72f), kCheck * Color(1, 1, 1, alpha));
}

void UiPainter::AddJoystick(UiBatch& out, const Joystick& stick) {
    const Rect& r = stick.ScreenRect();
    // Converts the stick's range and knob offset from canvas units to pixels; a scale of zero or
    // less falls back to 1 so the sizes do not collapse.
    const float scale = stick.CanvasScale() > 0.0f ? stick.CanvasScale() : 1.0f;
    float diameter = std::min(r.w, r.h);
    // A floating stick is sized by its reach and not by its rectangle: range 100 at scale 1.5
    // gives a base 300 px across and a knob of 120 px.
    if (stick.floating && stick.range > 0.0f) diameter = 2.0f * stick.range * scale;
    const Vec2 centre = stick.CentrePosition();
    if (!HasOwnGraphic(stick.Object())) {
        UiShape base;
        base.rect = Square(centre, diameter);
        base.radius = diameter * 0.5f;
        AddSolid(out, base.rect, kControlFill, &base);
        // The base shape is reused for the outline, so the filled disc has to be added before ring
        // is set.
        base.ring = std::max(2.0f, diameter * 0.04f);
        AddSolid(out, base.rect, kControlRing, &base);
    }
    if (!stick.knob) {
        UiShape knob;
        knob.rect = Square(centre + stick.KnobOffset() * scale, diameter * 0.4f);
        knob.radius = knob.rect.w * 0.5f;
        AddSolid(out, knob.rect, stick.IsHeld() ? kKnobHeld : kKnob, &knob);
    }
}

void UiPainter::AddTouchButton(UiBatch& out, const TouchButton& button) {
    if (HasOwnGraphic(button.Object())) return;  // tinted where it is drawn
    const Rect& r = button.ScreenRect();
    UiShape disc;
    disc.rect = Square(r.Center(), std::min(r.w, r.h));
    disc.radius = disc.rect.w * 0.5f;
    // Holding changes the fill alone; the outline added after it looks the same in both states.
    AddSolid(out, disc.rect, button.IsHeld() ? kControlHeldFill : kControlFill, &disc);
    disc.ring = std::max(2.0f, disc.rect.w * 0.05f);
    AddSolid(out, disc.rect, kControlRing, &disc);
}

}  // namespace hh

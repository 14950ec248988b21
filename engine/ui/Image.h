#pragma once
// A picture: a named sprite, or a drawn shape (rectangle, rounded rectangle,
// circle) in `color`. fillAmount shows a part of it (bars, the stamina meter):
// from the left (horizontal), from the bottom (vertical) or clockwise from the
// top (radial). With raycastTarget on (the default) it blocks fingers. An
// Image naming a render target shows what that camera sees, cut to its shape.
#include <string>
#include <utility>

#include "engine/core/Math.h"
#include "engine/ui/EnumField.h"
#include "engine/ui/Widget.h"

namespace hh {

template <class T>
class TypeBuilder;

enum class ImageShape { Rect, Rounded, Circle };
enum class FillMethod { None, Horizontal, Vertical, Radial };

template <>
struct EnumNames<ImageShape> {
    static constexpr const char* kTypeName = "image shape";
    static constexpr std::pair<ImageShape, const char*> kNames[] = {
        {ImageShape::Rect, "rect"}, {ImageShape::Rounded, "rounded"}, {ImageShape::Circle, "circle"}};
};

template <>
struct EnumNames<FillMethod> {
    static constexpr const char* kTypeName = "fill method";
    static constexpr std::pair<FillMethod, const char*> kNames[] = {{FillMethod::None, "none"},
                                                                    {FillMethod::Horizontal, "horizontal"},
                                                                    {FillMethod::Vertical, "vertical"},
                                                                    {FillMethod::Radial, "radial"}};
};

class Image : public Widget {
public:
    Color color{1.0f, 1.0f, 1.0f, 1.0f};
    std::string sprite;  // a sprite's name; empty: the shape in plain colour
    std::string texture;  // a render target's name ("minimap"): shows that camera's picture, tinted; empty: none
    ImageShape shape = ImageShape::Rect;
    float cornerRadius = 8.0f;  // canvas units, for the rounded shape
    FillMethod fillMethod = FillMethod::None;
    float fillAmount = 1.0f;  // 0..1 of the image shown (read clamped)
    bool raycastTarget = true;

    float FillFraction() const;
    bool CatchesPointer() const override { return raycastTarget; }
    static void Register(TypeBuilder<Image>& t);
};

}  // namespace hh

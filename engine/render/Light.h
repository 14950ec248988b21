#pragma once
// A light on its object: a point light shining all round from the object's
// position, or a spot light shining along the object's forward (+z) axis in a
// cone (the player's torch is a spot light on a child of the camera). Light
// fades smoothly to nothing at `range`. Each camera uses the 8 point lights
// and 2 spot lights nearest to it that can reach what it sees.
#include <utility>

#include "engine/core/Component.h"
#include "engine/core/TypeRegistry.h"
#include "engine/ui/EnumField.h"

namespace hh {

enum class LightType { Point, Spot };

template <>
struct EnumNames<LightType> {
    static constexpr const char* kTypeName = "light type";
    static constexpr std::pair<LightType, const char*> kNames[] = {{LightType::Point, "point"},
                                                                   {LightType::Spot, "spot"}};
};

class Light : public Component {
public:
    LightType kind = LightType::Point;  // point | spot ("type" names the component in scene files)
    Color color{1.0f};                  // linear RGB
    float intensity = 1.0f;             // multiplies the colour, 0..8
    float range = 10.0f;                // metres at which the light has faded out, > 0
    float spotAngle = 45.0f;  // spot only: the cone's full opening, degrees 1..179; the edge is soft

    void OnEnable() override;
    void OnDisable() override;

    static void Register(TypeBuilder<Light>& t);

private:
    friend class RenderSystem;
    int slot_ = -1;
};

}  // namespace hh

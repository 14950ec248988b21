#pragma once
// A view into the scene from its object, looking along the object's forward
// (+z) axis with its up (+y) up and its right (+x) on the right of the picture.
//
// Screen cameras (targetTexture "") draw to the window: the screen shows the
// enabled camera on an active object with the highest depth, so activating the
// hiding place's camera (a higher depth) replaces the player's. The main camera
// (Main) is the enabled camera on an active object tagged "MainCamera" with the
// lowest depth among those drawing to the screen. A camera with a targetTexture
// draws every frame into an offscreen colour texture of that name and size
// (the minimap), which the interface shows by name.
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Fields.h"
#include "engine/core/TypeRegistry.h"

namespace hh {

class Engine;

class Camera : public Component {
public:
    float fieldOfView = 60.0f;  // vertical, degrees 1..179 (perspective)
    float nearClip = 0.05f;     // metres, > 0
    float farClip = 100.0f;     // metres, > nearClip
    float depth = 0.0f;         // order: higher draws later; the highest screen camera is shown
    Color clearColor{0.0f, 0.0f, 0.0f, 1.0f};  // linear RGB the picture starts from
    std::string targetTexture;                 // "" draws to the screen; a name draws into that texture
    int targetWidth = 256;                     // pixels of the target texture, 16..4096
    int targetHeight = 256;
    bool orthographic = false;           // parallel projection (a map seen from above)
    float orthoSize = 5.0f;              // orthographic: half the picture's height, metres
    LayerMask cullingMask{0xffffffffu};  // layers it draws
    bool unlit = false;                  // draw material colours without lights or fog (a map)

    /// World → view (right-handed view space: x right, y up, looking along −z).
    Mat4 ViewMatrix() const;
    /// View → clip for a picture of that width / height.
    Mat4 ProjectionMatrix(float aspect) const;
    /// Where a world point lands on a picture of `width` × `height` pixels:
    /// x, y from the top-left corner, z the distance in front of the camera
    /// (negative behind it).
    Vec3 WorldToScreenPoint(Vec3 world, int width, int height) const;

    /// The main camera of the running scene (see above), or null.
    static Camera* Main(const Engine& engine);

    void OnEnable() override;
    void OnDisable() override;

    static void Register(TypeBuilder<Camera>& t);

private:
    friend class RenderSystem;
    int slot_ = -1;
};

}  // namespace hh

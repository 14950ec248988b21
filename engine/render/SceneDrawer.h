#pragma once
// The GL side of drawing one view of the scene: the lit shader (per-pixel
// Blinn-Phong with up to 8 point and 2 spot lights, ambient light, distance
// fog, output gamma), the material textures, the highlight pass and debug
// lines. RenderSystem decides what is drawn; this draws it. Needs a current
// GL context from Init to Shutdown.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/render/GlMesh.h"
#include "engine/render/GlProgram.h"
#include "engine/render/GlTexture.h"
#include "engine/render/MaterialLibrary.h"

namespace hh {

struct FogSettings {
    enum Mode { kNone = 0, kLinear = 1, kExponential = 2 };
    int mode = kNone;
    Vec3 color{0.0f};     // linear RGB
    float start = 0.0f;   // linear: metres from the eye where fog begins
    float end = 100.0f;   // linear: metres where it is total
    float density = 0.0f; // exponential: per metre (fog = 1 − e^−(density·d)²)
};

struct PointLightData {
    Vec3 position{0.0f};
    float range = 1.0f;
    Vec3 color{0.0f};  // colour × intensity
};

struct SpotLightData {
    Vec3 position{0.0f};
    float range = 1.0f;
    Vec3 direction{0.0f, 0.0f, 1.0f};
    float cosOuter = 0.7f;  // cosine of half the cone's opening
    float cosInner = 0.8f;  // where the soft edge ends
    Vec3 color{0.0f};
};

struct ViewParams {
    Mat4 view{1.0f};
    Mat4 projection{1.0f};
    Vec3 eye{0.0f};
    Vec3 ambient{0.05f};
    FogSettings fog;
    bool unlit = false;
    std::vector<PointLightData> points;  // at most kMaxPoints used
    std::vector<SpotLightData> spots;    // at most kMaxSpots used
};

struct DrawCommand {
    const GlMesh* mesh = nullptr;
    int material = 0;
    Mat4 model{1.0f};
    Color tint{1.0f};
    float distance = 0.0f;  // from the eye, for ordering
};

struct LineVertex {
    Vec3 position{0.0f};
    uint32_t color = 0xffffffffu;
};

class SceneDrawer {
public:
    static constexpr int kMaxPoints = 8;
    static constexpr int kMaxSpots = 2;
    static constexpr int kTextureSize = 256;  // pixels per side of generated textures

    SceneDrawer() = default;
    SceneDrawer(const SceneDrawer&) = delete;
    SceneDrawer& operator=(const SceneDrawer&) = delete;

    bool Init(bool gles, std::string* error);
    void Shutdown();
    bool Ready() const { return ready_; }

    /// Generates and uploads the textures the materials use (each kind once).
    void PrepareMaterials(const MaterialLibrary& materials);

    /// Starts a view: depth test, back faces culled, the lit program with the
    /// view's matrices, lights and fog.
    void BeginView(const ViewParams& view);
    void Draw(const DrawCommand& command, const MaterialLibrary& materials);
    /// Adds a pulsing glow and rim to what Draw drew with the same command
    /// (additive, pulled slightly toward the eye so it wins the depth test).
    void DrawHighlight(const DrawCommand& command, Color color, float strength);
    /// Lines over everything drawn so far (no depth test).
    void DrawLines(const std::vector<LineVertex>& lines, const Mat4& viewProjection);
    /// Leaves GL as the interface expects it: default framebuffer bound, no
    /// depth test, no culling, no blending, no program or vertex array bound.
    void EndViews();

private:
    struct Uniforms {
        int viewProj = -1, model = -1, normalMatrix = -1, texture = -1, tiling = -1, tint = -1, emission = -1,
            specular = -1, ambient = -1, eye = -1, pointCount = -1, pointPos = -1, pointColor = -1, spotCount = -1,
            spotPos = -1, spotDir = -1, spotColor = -1, fog = -1, fogColor = -1, mode = -1, highlight = -1;
    };
    void SetModel(const DrawCommand& command);

    bool ready_ = false;
    GlProgram lit_;
    GlProgram lines_;
    Uniforms u_;
    int linesViewProj_ = -1;
    std::array<GlTexture, 7> textures_;  // by TextureKind
    std::array<bool, 7> generated_{};
    unsigned lineVao_ = 0, lineVbo_ = 0;
    int boundTexture_ = -1;
    int mode_ = 0;
};

}  // namespace hh

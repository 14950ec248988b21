#pragma once
// The GL side of drawing a view of the scene: per-pixel Blinn-Phong with
// ambient light and distance fog, the material textures (one texture array,
// so merged meshes can mix materials in one draw), the highlight pass and
// debug lines. RenderSystem decides what is drawn; this draws it. Needs a
// current GL context from Init to Shutdown.
//
// Written for a software rasteriser as much as for phones: a shader runs both
// sides of a branch, so the number of lights is compiled into each program
// (variants built on first use), each draw gets only the lights that reach it,
// and opaque merged geometry is drawn into the depth buffer first so the
// costly shading runs about once per pixel.
#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/render/GlMesh.h"
#include "engine/render/GlProgram.h"
#include "engine/render/GlTexture.h"
#include "engine/render/Material.h"
#include "engine/render/MeshData.h"

namespace hh {

struct FogSettings {
    enum Mode { kNone = 0, kLinear = 1, kExponential = 2 };
    int mode = kNone;
    Vec3 color{0.0f};      // linear RGB
    float start = 0.0f;    // linear: metres from the eye where fog begins
    float end = 100.0f;    // linear: metres where it is total
    float density = 0.0f;  // exponential: per metre (fog = 1 − e^−(density·d)²)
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
    std::vector<PointLightData> points;  // the view's lights; draws pick from them
    std::vector<SpotLightData> spots;
};

struct DrawCommand {
    static constexpr int kMaxPoints = 4;  // point lights lighting one draw
    static constexpr int kMaxSpots = 2;

    const GlMesh* mesh = nullptr;
    Mat4 model{1.0f};
    float distance = 0.0f;                     // from the eye, for ordering
    bool perVertexSurface = false;             // a merged mesh: materials are in its vertices
    SurfaceStamp surface;                      // otherwise the material (with tint) of the whole mesh
    std::array<uint8_t, kMaxPoints> points{};  // indices into ViewParams::points
    uint8_t pointCount = 0;
    std::array<uint8_t, kMaxSpots> spots{};
    uint8_t spotCount = 0;
};

struct LineVertex {
    Vec3 position{0.0f};
    uint32_t color = 0xffffffffu;
};

class SceneDrawer {
public:
    static constexpr int kTextureSize = 256;  // pixels per side of generated textures
    static constexpr int kTextureLayers = 7;  // one per TextureKind, at its index

    SceneDrawer();
    ~SceneDrawer();
    SceneDrawer(const SceneDrawer&) = delete;
    SceneDrawer& operator=(const SceneDrawer&) = delete;

    bool Init(bool gles, std::string* error);
    void Shutdown();
    bool Ready() const { return ready_; }

    /// Makes sure these texture kinds are generated (each once per process).
    void PrepareTextures(const std::vector<TextureKind>& kinds);
    static int Layer(TextureKind kind) { return static_cast<int>(kind); }

    /// Starts a view: depth test, back faces culled, its matrices, lights and fog.
    void BeginView(const ViewParams& view);
    /// Merged opaque geometry into the depth buffer alone, then shaded against it.
    void BeginDepthPass();
    void DrawDepth(const DrawCommand& command);
    /// Shading: with `depthWrites` off it meets the depth pass's depths; on, it
    /// draws as usual (meshes that had no depth pass).
    void BeginShadingPass(bool depthWrites);
    void Draw(const DrawCommand& command);
    /// Adds a pulsing glow and rim over what Draw drew with the same mesh and
    /// model (additive, pulled slightly toward the eye so it wins the depth test).
    void DrawHighlight(const DrawCommand& command, Color color, float strength);
    /// Lines over everything drawn so far (no depth test).
    void DrawLines(const std::vector<LineVertex>& lines, const Mat4& viewProjection);
    /// Stretches a 2D texture over the bound framebuffer's viewport, filtered
    /// (the 3D view drawn at a lower resolution). A drawn triangle, not
    /// glBlitFramebuffer: WebGL on a software rasteriser copies a scaled blit
    /// several times slower.
    void DrawStretched(unsigned texture);
    /// Leaves GL as the interface expects it: the default framebuffer bound, no
    /// depth test, no culling, no blending, no program or vertex array bound.
    void EndViews();
    /// Programs compiled so far (each light-count variant is one).
    size_t ProgramCount() const { return programs_.size(); }

private:
    struct Program;
    enum Mode { kLit = 0, kUnlit = 1, kHighlight = 2 };
    Program& Use(int mode, int points, int spots);
    void SetViewUniforms(Program& p);
    void SetModel(const Program& p, const Mat4& model);
    void SetSurface(const DrawCommand& c);
    void SetLights(Program& p, const DrawCommand& c);

    bool ready_ = false;
    bool gles_ = false;
    std::map<int, std::unique_ptr<Program>> programs_;
    Program* current_ = nullptr;
    GlProgram depth_;
    GlProgram lines_;
    GlProgram stretch_;
    unsigned emptyVao_ = 0;
    int linesViewProj_ = -1;
    int depthViewProj_ = -1, depthModel_ = -1;
    GlTexture textures_;
    std::array<bool, kTextureLayers> present_{};
    unsigned lineVao_ = 0, lineVbo_ = 0;
    ViewParams view_;
    Mat4 viewProj_{1.0f};
    uint64_t viewSerial_ = 0;
    int depthFunc_ = 0;
    bool depthWrites_ = true;
};

}  // namespace hh

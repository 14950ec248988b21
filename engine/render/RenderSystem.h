#pragma once
// Drawing for a running engine with a window: the 3D cameras (offscreen
// targets such as the minimap first, then the screen), then the interface
// (UiRenderer), then presenting the frame. Created only when there is a
// window; the component types it draws (MeshRenderer, Light, Camera) are
// registered in every run, so headless runs load the same scenes.
//
// Static renderers are merged at scene load into one mesh per layer and 4 m
// cell, whatever their materials (the materials ride in the vertices); long
// axis-aligned boxes (walls, floors) are cut at the cell borders, so frustum
// culling still drops what is behind the camera and each cell gets only the
// lights that reach it. Everything else is drawn on its own with its object's
// world pose.
//
// Scene settings (the scene file's "settings"):
//   "render": { "ambient": [0.04, 0.04, 0.05],
//               "fog": {"color": [0.01, 0.01, 0.015], "start": 4, "end": 18},   linear
//                  or {"color": [...], "density": 0.08},                        exponential
//               "batchCell": 4 }                                                metres, 1..64
//
// Lights: each view takes the 8 point lights and 2 spot lights nearest the eye
// that can reach what it sees; each draw is lit by the (at most) 4 point and 2
// spot lights of those that reach its bounds.
// Materials come from materials.json in the content folder (MaterialLibrary).
//
// The GL context belongs to the platform layer: it calls InitGraphics once
// the context is current and ShutdownGraphics before destroying it. Until
// then (and in tests without a window) Draw does nothing but the merging.
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/EngineSystem.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/render/Aabb.h"
#include "engine/render/GlMesh.h"
#include "engine/render/GlRenderTarget.h"
#include "engine/render/MaterialLibrary.h"
#include "engine/render/MeshData.h"
#include "engine/render/PixelImage.h"
#include "engine/render/PrimitiveMesh.h"
#include "engine/render/SceneDrawer.h"

namespace hh {

class Camera;
class Engine;
class Light;
class MeshRenderer;
class SceneObject;
class UiRenderer;

/// What the last frame cost, over every camera drawn in it.
struct RenderStats {
    int drawCalls =
        0;  // 3D draw calls: the depth pass, merged chunks, single renderers, highlight, debug lines
    long long triangles = 0;  // triangles submitted by those calls
    int mergedChunks = 0;     // merged meshes that exist (drawn or not)
    int mergedRenderers = 0;  // static renderers inside them
    int chunksDrawn = 0;
    int chunksCulled = 0;  // outside the view
    int singlesDrawn = 0;  // renderers drawn on their own
    int singlesCulled = 0;
    int camerasDrawn = 0;
    int pointLights = 0;  // used by the screen camera
    int spotLights = 0;
    int programs = 0;        // shader variants compiled so far
    double drawMs = 0.0;     // wall time spent issuing the frame's drawing (not presenting)
    double finishMs = 0.0;   // wall time waiting for the GPU, with SetFinishEachFrame
    double presentMs = 0.0;  // wall time of presenting (where a software rasteriser does its work)
};

class RenderSystem : public EngineSystem {
public:
    // Metres. 8 m cells keep a two-storey villa near 50 merged meshes and
    // still let the view leave most of them out.
    static constexpr float kDefaultCellSize = 8.0f;
    static constexpr int kMaxPointLights =
        8;  // per view; each draw takes up to DrawCommand::kMaxPoints of them
    static constexpr int kMaxSpotLights = DrawCommand::kMaxSpots;

    explicit RenderSystem(Engine& engine);
    ~RenderSystem() override;
    RenderSystem(const RenderSystem&) = delete;
    RenderSystem& operator=(const RenderSystem&) = delete;

    /// The RenderSystem of an engine, or null (headless runs have none).
    static RenderSystem* Of(const Engine& engine);

    // The platform layer's side.
    /// Builds the shaders and textures in the current GL context (GL ES 3.0 when
    /// `gles`, else GL 3.3 core) and initialises the interface renderer.
    bool InitGraphics(bool gles, std::string* error);
    /// Frees every GL object; call while the context is still current.
    void ShutdownGraphics();
    bool GraphicsReady() const { return drawer_.Ready(); }
    /// The GL version and renderer strings ("OpenGL ES 3.2 Mesa 22.3.6, llvmpipe ..."); "" without graphics.
    const std::string& GraphicsName() const { return graphicsName_; }
    /// The drawable size in pixels (the window tells it every frame).
    void SetScreenSize(int width, int height);
    int ScreenWidth() const { return width_; }
    int ScreenHeight() const { return height_; }
    /// Called at the end of each drawn frame to show it (the window's buffer swap).
    void SetPresenter(std::function<void()> present) { present_ = std::move(present); }
    /// Waits for the GPU to finish each frame before presenting it, so frame
    /// times include all of the drawing (benchmarks; an offscreen surface's
    /// swap does not wait, so a frame's work could otherwise hide in the next).
    void SetFinishEachFrame(bool on) { finishEachFrame_ = on; }
    /// The lowest render scale: an eighth of a phone's canvas drawn at two
    /// pixels per point is still a quarter of its points.
    static constexpr float kMinRenderScale = 0.125f;
    /// Draws the screen's 3D view at this fraction of the screen's resolution
    /// (kMinRenderScale..1) and stretches it to fit; the interface stays sharp.
    /// For slow (software) rasterisers and small phones.
    void SetRenderScale(float scale);
    float RenderScale() const { return renderScale_; }

    // The game's side.
    /// The object the player's centre ray targets (null: none); its renderers
    /// and its children's glow with a pulse and a rim. Call it every frame.
    void SetHighlight(SceneObject* object) { highlight_ = object; }
    SceneObject* Highlight() const { return highlight_.Get(); }
    Color highlightColor{1.0f, 0.85f, 0.55f, 1.0f};  // linear RGB of the glow
    /// Colliders, the navigation mesh and agents' destinations drawn as lines.
    void SetDebugDraw(bool on) { debugDraw_ = on; }
    bool DebugDraw() const { return debugDraw_; }
    MaterialLibrary& Materials() { return materials_; }
    /// The camera the screen shows: the enabled one on an active object with
    /// the highest depth and no target texture; null when there is none.
    Camera* ScreenCamera() const;
    /// The GL texture of a named render target (0: no camera has drawn one).
    unsigned TargetTexture(std::string_view name) const;
    const RenderStats& Stats() const { return stats_; }
    /// Merges the static renderers again now (scene loads do it themselves).
    void RebuildStatic();

    // Pictures of the screen.
    /// Draws the current frame again (cameras and interface, nothing advances)
    /// and reads it back, top row first. False with a message without graphics.
    bool CaptureFrame(PixelImage& out, std::string* error);
    /// The pixels of a named render target as last drawn, top row first.
    bool ReadTarget(std::string_view name, PixelImage& out, std::string* error);
    /// CaptureFrame written as a PNG file.
    bool Screenshot(const std::filesystem::path& file, std::string* error);

    void Draw(Engine& engine) override;
    void SceneUnloading(Engine& engine) override;
    void SceneLoaded(Engine& engine) override;

    // Used by the components as they are enabled and disabled.
    void Add(MeshRenderer& r);
    void Remove(MeshRenderer& r);
    void Add(Light& l);
    void Remove(Light& l);
    void Add(Camera& c);
    void Remove(Camera& c);

private:
    /// A static renderer's share of a chunk: all of it, or (a long box) the
    /// part of its world box inside the chunk's cell.
    struct Piece {
        Ref<MeshRenderer> renderer;
        bool cut = false;  // an axis-aligned box piece: `box` in world space
        Aabb box;
        uint8_t open = 0;  // faces left out where the box was cut (bit i: face i)
    };
    struct Chunk {
        int layer = 0;
        Aabb bounds;
        std::vector<Piece> pieces;
        MeshData cpu;  // kept to gather the depth pass's mesh
        GlMesh mesh;
        long long triangles = 0;
        bool dirty = true;  // geometry to (re)build and upload
    };
    struct Shape {
        MeshData cpu;
        Aabb bounds;
        GlMesh gpu;
    };
    struct ShapeLess {
        bool operator()(const PrimitiveShape& a, const PrimitiveShape& b) const;
    };
    struct Target {
        GlRenderTarget target;
        bool drawn = false;
    };

    template <class Item>
    static void AddSlot(std::vector<Item*>& list, Item& item);
    template <class Item>
    static void RemoveSlot(std::vector<Item*>& list, Item& item);
    void RenderFrame();
    void DrawCamera(Camera& camera, int width, int height, bool screen);
    void PickLights(const ViewParams& view, const Aabb& bounds, DrawCommand& command) const;
    SurfaceStamp StampFor(MeshRenderer& r);
    void BuildChunk(Chunk& chunk);
    void ReadSettings();
    Shape& ShapeFor(const PrimitiveShape& shape);
    void DrawDebugLines(const Mat4& viewProjection);
    bool IsMerged(const MeshRenderer& r) const;
    int MaterialOf(MeshRenderer& r);
    /// The shape and transform a static renderer is merged with: box and plane
    /// sizes take the object's scale, so their textures tile by the metre.
    void StaticPlacement(const MeshRenderer& r, PrimitiveShape& shape, Mat4& transform) const;

    Engine& engine_;
    MaterialLibrary materials_;
    uint64_t preparedMaterials_ = 0;
    SceneDrawer drawer_;
    int width_ = 1280, height_ = 720;
    std::function<void()> present_;

    std::vector<MeshRenderer*> renderers_;
    std::vector<Light*> lights_;
    std::vector<Camera*> cameras_;
    std::vector<Chunk> chunks_;
    // All merged geometry of a layer in one mesh: the depth pass is one draw
    // call (what lies outside the view costs the rasteriser next to nothing).
    std::map<int, GlMesh> depthMeshes_;
    bool depthDirty_ = true;
    uint64_t mergeGeneration_ = 1;
    std::map<PrimitiveShape, std::unique_ptr<Shape>, ShapeLess> shapes_;
    std::map<std::string, Target, std::less<>> targets_;
    GlRenderTarget sceneTarget_;  // the screen's 3D view when drawn at a lower resolution
    float renderScale_ = 1.0f;

    Ref<SceneObject> highlight_;
    bool debugDraw_ = false;
    bool finishEachFrame_ = false;
    std::vector<LineVertex> lines_;
    std::vector<DrawCommand> commands_;

    float cellSize_ = kDefaultCellSize;
    Vec3 ambient_{0.04f, 0.04f, 0.05f};
    FogSettings fog_;
    RenderStats stats_;
    std::unique_ptr<UiRenderer> ui_;  // exists while graphics do
    std::string graphicsName_;
    bool warnedTargets_ = false;
    std::vector<std::string> warnedMaterials_;
};

}  // namespace hh

/*
 * Draws each camera's view of the scene, first into named offscreen targets and then to the
 * screen, and lays the interface on top. When a scene loads, its static renderers are sorted into
 * chunks by layer and grid cell, and each chunk is baked into one world-space mesh with the
 * materials written into its vertices. Other renderers are drawn one by one from a cache of
 * shapes. Changes set flags (a chunk's dirty, depthDirty_) or raise mergeGeneration_; RenderFrame
 * settles the flags before the first camera is drawn, since DrawCamera takes the chunk and depth
 * meshes as it finds them.
 */
#include "engine/render/RenderSystem.h"

#include "engine/render/GlApi.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstddef>
#include <iterator>
#include <tuple>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/nav/NavAgent.h"
#include "engine/nav/NavSystem.h"
#include "engine/physics/PhysicsSystem.h"
#include "engine/render/Camera.h"
#include "engine/render/Frustum.h"
#include "engine/render/Light.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/UiRenderer.h"

namespace hh {

namespace {

using Clock = std::chrono::steady_clock;

double MsSince(Clock::time_point t) {
    return std::chrono::duration<double, std::milli>(Clock::now() - t).count();
}

// The scene shader writes gamma 2 (a square root); clear colours match it.
Vec3 Gamma(Vec3 c) {
    // The max comes first because the square root of a negative number is NaN. An example: 0.25
    // becomes 0.5.
    return glm::sqrt(glm::max(c, Vec3(0.0f)));
}

// Gives 0 for a point inside the box, since the clamp then returns the point itself.
float DistanceToBox(Vec3 p, const Aabb& b) {
    return glm::length(p - glm::clamp(p, b.min, b.max));
}

// Writes out one component at a time, so out is wholly set only when this returns true.
bool ReadVec3(const nlohmann::json& j, Vec3& out) {
    if (!j.is_array() || j.size() != 3) return false;
    for (int i = 0; i < 3; ++i) {
        if (!j[static_cast<size_t>(i)].is_number()) return false;
        out[i] = j[static_cast<size_t>(i)].get<float>();
    }
    return true;
}

}  // namespace

// Each item remembers its own index in the list, so removing it needs no search. A slot of -1
// means not listed, and adding a listed item again does nothing. The list holds plain pointers, so
// an item must leave it before it is destroyed.
template <class Item>
void RenderSystem::AddSlot(std::vector<Item*>& list, Item& item) {
    if (item.slot_ >= 0) return;
    item.slot_ = static_cast<int>(list.size());
    list.push_back(&item);
}

// Moves the last item into the gap, so the time taken does not grow with the list but the order
// changes: taking B out of A, B, C, D leaves A, D, C, with D now in slot 1.
template <class Item>
void RenderSystem::RemoveSlot(std::vector<Item*>& list, Item& item) {
    if (item.slot_ < 0) return;
    auto i = static_cast<size_t>(item.slot_);
    list[i] = list.back();
    list[i]->slot_ = static_cast<int>(i);
    list.pop_back();
    // Comes last on purpose: when the item is itself the last in the list, the line that updates
    // the moved item has just written its old index back.
    item.slot_ = -1;
}

// Orders the shapes that key the mesh cache. It has to compare each field of PrimitiveShape: two
// shapes that differ only in a field left out here would share one mesh.
bool RenderSystem::ShapeLess::operator()(const PrimitiveShape& a, const PrimitiveShape& b) const {
    return std::tie(a.kind, a.size.x, a.size.y, a.size.z, a.radius, a.height, a.segments) <
           std::tie(b.kind, b.size.x, b.size.y, b.size.z, b.radius, b.height, b.segments);
}

RenderSystem::RenderSystem(Engine& engine) : engine_(engine) {
    const auto& dir = engine.Config().contentDir;
    std::error_code ec;
    // The error_code form makes a path that cannot be examined count as missing instead of
    // throwing. Without the file the material library stays as it was constructed.
    if (!dir.empty() && std::filesystem::exists(dir / "materials.json", ec)) {
        std::string err;
        if (!materials_.LoadFile(dir / "materials.json", &err)) Log::Error(err);
    }
}

RenderSystem::~RenderSystem() {
    // The context may already be gone: GL objects are only freed by ShutdownGraphics.
    if (GraphicsReady()) ShutdownGraphics();
}

RenderSystem* RenderSystem::Of(const Engine& engine) {
    return engine.GetSystem<RenderSystem>();
}

// Needs a current GL context. Only a drawer that fails to start makes this fail; if the interface
// fails, ui_ is left empty, RenderFrame skips it and the scene is still drawn.
bool RenderSystem::InitGraphics(bool gles, std::string* error) {
    if (!drawer_.Init(gles, error)) return false;
    auto text = [](GLenum what) {
        const auto* s = reinterpret_cast<const char*>(glGetString(what));
        return std::string(s ? s : "?");
    };
    graphicsName_ = text(GL_VERSION) + ", " + text(GL_RENDERER);
    // Covers scenes sorted into chunks before there was a context, and those kept through a
    // ShutdownGraphics: RenderFrame bakes and uploads them at the next frame.
    for (Chunk& c : chunks_) c.dirty = true;
    preparedMaterials_ = 0;
    ui_ = std::make_unique<UiRenderer>();
    std::string uiError;
    if (!ui_->Init(&uiError)) {
        Log::Error("the interface cannot be drawn: " + uiError);
        ui_.reset();
    }
    return true;
}

// Must run while the GL context is still current. Frees the GL side only: the chunks' lists of
// pieces and the shapes' CPU meshes stay, so a later InitGraphics can bring everything back
// without loading the scene again.
void RenderSystem::ShutdownGraphics() {
    for (Chunk& c : chunks_) {
        c.mesh.Release();
        c.dirty = true;
    }
    for (auto& [shape, s] : shapes_) s->gpu.Release();
    for (auto& [layer, mesh] : depthMeshes_) mesh.Release();
    depthMeshes_.clear();
    depthDirty_ = true;
    targets_.clear();
    sceneTarget_.Release();
    drawer_.Shutdown();
    ui_.reset();
    graphicsName_.clear();
}

void RenderSystem::SetRenderScale(float scale) {
    renderScale_ = std::clamp(scale, kMinRenderScale, 1.0f);
}

void RenderSystem::SetScreenSize(int width, int height) {
    width_ = std::max(1, width);
    height_ = std::max(1, height);
}

// Picks the camera with the greatest depth among those without a target texture, or null if there
// is none. At equal depth the later one in cameras_ wins, and that order shifts when a camera is
// removed.
Camera* RenderSystem::ScreenCamera() const {
    Camera* best = nullptr;
    for (Camera* c : cameras_)
        if (c->targetTexture.empty() && (!best || c->depth >= best->depth)) best = c;
    return best;
}

// Returns 0 for an unknown name and also for a target that exists but has not been drawn yet,
// since RenderFrame makes the entry before it knows whether the target can be created.
unsigned RenderSystem::TargetTexture(std::string_view name) const {
    auto it = targets_.find(name);
    return it != targets_.end() && it->second.drawn ? it->second.target.Color().Id() : 0u;
}

// ---------------------------------------------------------------- components

void RenderSystem::Add(MeshRenderer& r) {
    // A renderer that was merged, removed and now comes back only has to mark its chunks dirty:
    // BuildChunk leaves out pieces whose renderer has no slot and takes them in again once it has
    // one. A renderer the last RebuildStatic did not see is drawn singly, even if it is static.
    AddSlot(renderers_, r);
    if (IsMerged(r))
        for (int c : r.chunks_) chunks_[static_cast<size_t>(c)].dirty = true;
}

// Keeps the renderer's chunk list, which Add needs to restore it. The early return spares the
// chunks a needless rebuild when a renderer is removed twice.
void RenderSystem::Remove(MeshRenderer& r) {
    if (r.slot_ < 0) return;
    RemoveSlot(renderers_, r);
    if (IsMerged(r))
        for (int c : r.chunks_) chunks_[static_cast<size_t>(c)].dirty = true;
}

void RenderSystem::Add(Light& l) {
    AddSlot(lights_, l);
}
void RenderSystem::Remove(Light& l) {
    RemoveSlot(lights_, l);
}
void RenderSystem::Add(Camera& c) {
    AddSlot(cameras_, c);
}
void RenderSystem::Remove(Camera& c) {
    RemoveSlot(cameras_, c);
}

// The indices in chunks_ mean something only for the merge that handed them out. Raising
// mergeGeneration_ therefore voids those of all renderers at once, without visiting them.
bool RenderSystem::IsMerged(const MeshRenderer& r) const {
    return r.generation_ == mergeGeneration_ && !r.chunks_.empty();
}

// Looks the material up by name only when the renderer's name or the library's version has changed
// since the last call; otherwise the cached index is returned. An unknown name is warned about
// once, however many renderers use it, and an empty name is not warned about at all.
int RenderSystem::MaterialOf(MeshRenderer& r) {
    if (r.materialVersion_ == materials_.Version() && r.materialKey_ == r.material) return r.materialIndex_;
    r.materialKey_ = r.material;
    r.materialVersion_ = materials_.Version();
    r.materialIndex_ = materials_.IndexOf(r.material);
    if (!r.material.empty() && !materials_.Find(r.material) &&
        std::find(warnedMaterials_.begin(), warnedMaterials_.end(), r.material) == warnedMaterials_.end()) {
        warnedMaterials_.push_back(r.material);
        Log::Warn("no material named \"" + r.material + "\" (" + r.Object().Path() +
                  "); drawn in the default grey");
    }
    return r.materialIndex_;
}

// Single renderers get a new stamp for each draw, so a changed colour shows at once. A merged
// renderer keeps the stamp its chunk was baked with until that chunk is built again.
SurfaceStamp RenderSystem::StampFor(MeshRenderer& r) {
    const Material& m = materials_.At(MaterialOf(r));
    SurfaceStamp s;
    s.color = m.color * r.color;
    s.emission = m.emission;
    s.layer = SceneDrawer::Layer(m.texture);
    s.specular = m.specular;
    s.shininess = m.shininess;
    s.tiling = m.tiling;
    return s;
}

// Builds the CPU mesh on first request and leaves the upload to the caller, as shapes that only go
// into chunks never need one. The reference holds until RebuildStatic drops the entries that have
// no GPU mesh.
RenderSystem::Shape& RenderSystem::ShapeFor(const PrimitiveShape& shape) {
    auto it = shapes_.find(shape);
    if (it == shapes_.end()) {
        auto s = std::make_unique<Shape>();
        s->cpu = BuildPrimitiveMesh(shape);
        s->bounds = s->cpu.Bounds();
        it = shapes_.emplace(shape, std::move(s)).first;
    }
    return *it->second;
}

// Moves an object's scale out of the matrix and into the size of a box or plane, so that its
// texture coordinates are laid out in real metres. A unit box scaled by (4, 2, 1) becomes a 4 x 2
// x 1 box with a matrix that only turns and moves it.
void RenderSystem::StaticPlacement(const MeshRenderer& r, PrimitiveShape& shape, Mat4& transform) const {
    shape = r.Shape();
    const SceneObject& o = r.Object();
    Vec3 scale = o.LossyScale();
    bool flat = shape.kind == Primitive::Box || shape.kind == Primitive::Plane;
    // A negative scale stays in the matrix because the mesh builder takes sizes by magnitude and
    // would lose the mirroring. Round shapes stay there too: a single radius cannot hold an uneven
    // scale.
    if (flat && scale != Vec3(1.0f) && scale.x > 0.0f && scale.y > 0.0f && scale.z > 0.0f) {
        shape.size *= scale;
        transform = glm::translate(Mat4(1.0f), o.Position()) * glm::mat4_cast(o.Rotation()) *
                    glm::translate(Mat4(1.0f), r.center * scale);
    } else {
        transform = r.ShapeMatrix();
    }
}

// ------------------------------------------------------------------- merging

void RenderSystem::SceneUnloading(Engine&) {
    // Renderers of the old scene may still be listed after this. The new generation keeps them
    // from using their indices on the emptied chunk list.
    chunks_.clear();
    depthDirty_ = true;
    ++mergeGeneration_;
    highlight_ = nullptr;
}

// The settings come first because they hold the cell size that RebuildStatic cuts by.
void RenderSystem::SceneLoaded(Engine&) {
    ReadSettings();
    RebuildStatic();
}

// Assigns each listed static renderer to chunks and notes in the renderer which ones it went to,
// so Add and Remove can mark them. Layers are kept apart because a camera's culling mask accepts
// or refuses whole chunks; cells keep a chunk's bounds small enough for frustum culling and the
// choice of lights to be worthwhile. Chunks are not removed singly, so the indices stay good until
// the next merge.
void RenderSystem::RebuildStatic() {
    chunks_.clear();
    depthDirty_ = true;
    ++mergeGeneration_;
    struct Key {
        int layer, x, y, z;
        bool operator<(const Key& o) const {
            return std::tie(layer, x, y, z) < std::tie(o.layer, o.x, o.y, o.z);
        }
    };
    std::map<Key, int> index;
    auto chunkAt = [&](int layer, Vec3 cell) -> int {
        Key key{layer, static_cast<int>(cell.x), static_cast<int>(cell.y), static_cast<int>(cell.z)};
        // Offers the next free index; if the cell already has a chunk, emplace changes nothing and
        // the old index comes back.
        auto [it, added] = index.emplace(key, static_cast<int>(chunks_.size()));
        if (added) {
            chunks_.emplace_back();
            chunks_.back().layer = layer;
        }
        return it->second;
    };
    for (MeshRenderer* r : renderers_) {
        if (!r->isStatic) continue;
        r->chunks_.clear();
        r->generation_ = mergeGeneration_;
        int layer = r->Object().Layer();
        PrimitiveShape shape;
        Mat4 m;
        StaticPlacement(*r, shape, m);
        Aabb bounds = ShapeFor(shape).bounds.Transformed(m);
        // An axis-aligned box is cut at the cell borders it crosses.
        glm::mat3 basis(m);
        // A box is aligned when each column of its matrix has exactly one component that is not
        // near zero. A quarter turn passes; a turn of 45 degrees leaves two and fails. Only for an
        // aligned box do the world bounds match its real faces, which is what allows it to be
        // rebuilt from them.
        bool aligned = shape.kind == Primitive::Box;
        for (int c = 0; c < 3 && aligned; ++c) {
            int big = 0;
            for (int k = 0; k < 3; ++k) big += std::abs(basis[c][k]) > 1e-5f ? 1 : 0;
            aligned = big == 1;
        }
        if (!aligned) {
            // A piece that is not cut goes whole into the cell of its centre, so a chunk's bounds
            // can reach past its cell.
            int c = chunkAt(layer, glm::floor(bounds.Center() / cellSize_));
            chunks_[static_cast<size_t>(c)].pieces.push_back(Piece{r, false, bounds, 0});
            chunks_[static_cast<size_t>(c)].bounds.Extend(bounds);
            r->chunks_.push_back(c);
            continue;
        }
        const float eps = 1e-4f;
        glm::ivec3 lo = glm::ivec3(glm::floor(bounds.min / cellSize_));
        // The small step back keeps a box that ends on a border out of the next cell. With 8 m
        // cells, a wall from x = 2 to x = 16 fills cells 0 and 1; without the step it would also
        // get an empty sliver in cell 2.
        glm::ivec3 hi = glm::ivec3(glm::floor((bounds.max - Vec3(eps)) / cellSize_));
        // A box of no thickness that lies on a border, say at x = 8, would get lo = 1 and hi = 0
        // and vanish from the loops below.
        hi = glm::max(hi, lo);
        for (int x = lo.x; x <= hi.x; ++x)
            for (int y = lo.y; y <= hi.y; ++y)
                for (int z = lo.z; z <= hi.z; ++z) {
                    Vec3 cell(static_cast<float>(x), static_cast<float>(y), static_cast<float>(z));
                    Aabb piece{glm::max(bounds.min, cell * cellSize_),
                               glm::min(bounds.max, (cell + 1.0f) * cellSize_)};
                    // Faces (+x, -x, +z, -z, +y, -y) that lie inside the box are left open.
                    uint8_t open = 0;
                    // The bits follow the order of the faces in AppendWorldBox. The wall from 2 to
                    // 16 gives a piece from 2 to 8 with bit 1 set, open towards +x, and one from 8
                    // to 16 with bit 2 set, open towards -x.
                    if (piece.max.x < bounds.max.x - eps) open |= 1;
                    if (piece.min.x > bounds.min.x + eps) open |= 2;
                    if (piece.max.z < bounds.max.z - eps) open |= 4;
                    if (piece.min.z > bounds.min.z + eps) open |= 8;
                    if (piece.max.y < bounds.max.y - eps) open |= 16;
                    if (piece.min.y > bounds.min.y + eps) open |= 32;
                    int c = chunkAt(layer, cell);
                    chunks_[static_cast<size_t>(c)].pieces.push_back(Piece{r, true, piece, open});
                    chunks_[static_cast<size_t>(c)].bounds.Extend(piece);
                    r->chunks_.push_back(c);
                }
    }
    if (!GraphicsReady()) return;  // built at the first drawn frame
    for (Chunk& c : chunks_) BuildChunk(c);
    // Shapes baked with an object's scale were only needed for this; any
    // needed again are rebuilt on demand.
    for (auto it = shapes_.begin(); it != shapes_.end();)
        it = it->second->gpu.Valid() ? std::next(it) : shapes_.erase(it);
}

namespace {

// A world-space box with its faces' texture coordinates taken from world
// positions, so the pieces of a cut wall, and neighbouring boxes, line up.
void AppendWorldBox(MeshData& out, const Aabb& box, uint8_t open) {
    // Each row is a face's normal, u and v, with u cross v equal to the normal, so the corners run
    // counter-clockwise seen from outside. Row f belongs to bit f of open; reorder one and the
    // other must follow.
    const Vec3 faces[6][3] = {
        {{1, 0, 0}, {0, 0, -1}, {0, 1, 0}}, {{-1, 0, 0}, {0, 0, 1}, {0, 1, 0}},
        {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}},  {{0, 0, -1}, {-1, 0, 0}, {0, 1, 0}},
        {{0, 1, 0}, {1, 0, 0}, {0, 0, -1}}, {{0, -1, 0}, {1, 0, 0}, {0, 0, 1}},
    };
    Vec3 c = box.Center(), h = box.Extents();
    for (int f = 0; f < 6; ++f) {
        if (open & (1 << f)) continue;
        Vec3 n = faces[f][0], u = faces[f][1], v = faces[f][2];
        // Extents are half sizes here. As each axis has a single component of 1 or -1, the dot
        // product just picks the matching half size.
        float hu = glm::dot(glm::abs(u), h), hv = glm::dot(glm::abs(v), h), hn = glm::dot(glm::abs(n), h);
        Vec3 fc = c + n * hn;
        auto base = static_cast<uint32_t>(out.vertices.size());
        for (Vec2 k : {Vec2(-1, -1), Vec2(1, -1), Vec2(1, 1), Vec2(-1, 1)}) {
            Vec3 p = fc + u * (k.x * hu) + v * (k.y * hv);
            out.vertices.push_back(Vertex{p, n, Vec2(glm::dot(p, u), glm::dot(p, v)), 0xffffffffu, 0, 0});
        }
        out.indices.insert(out.indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
    }
}

}  // namespace

// Bakes the chunk's pieces into one world-space mesh. Pieces whose renderer is gone or not listed
// are left out but stay in the list, so they can return later. The bounds are gathered afresh from
// what really went in, and they shrink when something is removed.
void RenderSystem::BuildChunk(Chunk& c) {
    MeshData merged;
    c.bounds = Aabb{};
    for (const Piece& piece : c.pieces) {
        MeshRenderer* r = piece.renderer.Get();
        if (!r || r->slot_ < 0) continue;
        size_t first = merged.vertices.size();
        if (piece.cut) {
            AppendWorldBox(merged, piece.box, piece.open);
            c.bounds.Extend(piece.box);
        } else {
            PrimitiveShape shape;
            Mat4 m;
            StaticPlacement(*r, shape, m);
            Shape& s = ShapeFor(shape);
            merged.Append(s.cpu, m);
            c.bounds.Extend(s.bounds.Transformed(m));
        }
        // first is where this piece's vertices begin, so the stamp leaves those of the earlier
        // pieces alone.
        merged.Stamp(first, StampFor(*r));
    }
    c.triangles = static_cast<long long>(merged.TriangleCount());
    // With nothing left to draw, the mesh is released and Valid() turns false, which is how the
    // drawing code knows to pass over the chunk.
    if (merged.indices.empty())
        c.mesh.Release();
    else
        c.mesh.Upload(merged);
    // The CPU copy is kept because RenderFrame joins the chunks of a layer into a depth mesh, and
    // has to do so again whenever one of them changes.
    c.cpu = std::move(merged);
    c.dirty = false;
    depthDirty_ = true;
}

// Sets the defaults before it reads anything, so nothing carries over from the previous scene. A
// setting that is malformed is logged and the rest are still read.
void RenderSystem::ReadSettings() {
    ambient_ = Vec3(0.04f, 0.04f, 0.05f);
    fog_ = FogSettings{};
    cellSize_ = kDefaultCellSize;
    const nlohmann::json& settings = engine_.SceneSettings();
    if (!settings.is_object()) return;
    auto it = settings.find("render");
    if (it == settings.end()) return;
    const nlohmann::json& r = *it;
    const std::string where = "scene \"" + engine_.ActiveSceneName() + "\" settings.render";
    if (!r.is_object()) {
        Log::Warn(where + " must be an object; using the default look");
        return;
    }
    if (auto a = r.find("ambient"); a != r.end() && !ReadVec3(*a, ambient_))
        Log::Warn(where + ".ambient must be [r, g, b]");
    if (auto f = r.find("fog"); f != r.end()) {
        if (!f->is_object()) {
            Log::Warn(where + ".fog must be an object");
        } else {
            // Filled on the side and stored as a whole at the end. A density takes precedence over
            // start and end; with none of the three given, the fog is linear from 0 to 50 m.
            FogSettings fog;
            if (auto c = f->find("color"); c != f->end() && !ReadVec3(*c, fog.color))
                Log::Warn(where + ".fog.color must be [r, g, b]");
            if (f->contains("density")) {
                const auto& d = (*f)["density"];
                if (d.is_number() && d.get<float>() >= 0.0f) {
                    fog.mode = FogSettings::kExponential;
                    fog.density = d.get<float>();
                } else {
                    Log::Warn(where + ".fog.density must be a number of 0 or more");
                }
            } else {
                const auto& s = f->value("start", nlohmann::json(0.0));
                const auto& e = f->value("end", nlohmann::json(50.0));
                // The check covers defaults too: a start of 60 without an end is compared with 50
                // and refused.
                if (s.is_number() && e.is_number() && e.get<float>() > s.get<float>()) {
                    fog.mode = FogSettings::kLinear;
                    fog.start = s.get<float>();
                    fog.end = e.get<float>();
                } else {
                    Log::Warn(where + ".fog needs start < end (metres) or a density");
                }
            }
            fog_ = fog;
        }
    }
    if (auto c = r.find("batchCell"); c != r.end()) {
        if (c->is_number() && c->get<float>() >= 1.0f && c->get<float>() <= 64.0f)
            cellSize_ = c->get<float>();
        else
            Log::Warn(where + ".batchCell must be 1..64 metres");
    }
}

// ------------------------------------------------------------------- drawing

void RenderSystem::Draw(Engine&) {
    if (!GraphicsReady()) return;
    RenderFrame();
    // The two timings are written after RenderFrame because it replaces stats_ with a fresh
    // record. glFinish blocks until the GPU is done, so its time shows the work still queued.
    if (finishEachFrame_) {
        auto t = Clock::now();
        glFinish();
        stats_.finishMs = MsSince(t);
    }
    if (present_) {
        auto t = Clock::now();
        present_();
        stats_.presentMs = MsSince(t);
    }
}

// Brings textures, chunks and depth meshes up to date in that order, as each step can mark work
// for the next, then draws the offscreen cameras, the screen camera and the interface. It does not
// present; CaptureFrame relies on that to read the picture back.
void RenderSystem::RenderFrame() {
    auto start = Clock::now();
    RenderStats stats;
    if (preparedMaterials_ != materials_.Version()) {
        std::vector<TextureKind> kinds;
        for (size_t i = 0; i < materials_.Count(); ++i)
            kinds.push_back(materials_.At(static_cast<int>(i)).texture);
        drawer_.PrepareTextures(kinds);
        preparedMaterials_ = materials_.Version();
        // Materials ride in merged vertices: new values need new meshes.
        for (Chunk& c : chunks_) c.dirty = true;
    }
    for (Chunk& c : chunks_) {
        if (c.dirty) BuildChunk(c);
        if (c.mesh.Valid()) ++stats.mergedChunks;
    }
    // Has to follow the loop above, because each BuildChunk sets the flag. There is one depth mesh
    // per layer so that a camera can leave out the layers its mask excludes.
    if (depthDirty_) {
        std::map<int, MeshData> layers;
        // Chunk vertices are already in world space, hence the identity matrix.
        for (const Chunk& c : chunks_)
            if (c.mesh.Valid()) layers[c.layer].Append(c.cpu, Mat4(1.0f));
        for (auto& [layer, mesh] : depthMeshes_) mesh.Release();
        depthMeshes_.clear();
        for (auto& [layer, data] : layers) depthMeshes_[layer].Upload(data, false);
        depthDirty_ = false;
    }
    for (MeshRenderer* r : renderers_)
        if (IsMerged(*r)) ++stats.mergedRenderers;
    // Put in place before the cameras run, since DrawCamera counts straight into stats_.
    stats_ = stats;

    // Offscreen targets first, lowest depth first, so the interface can show them this frame.
    std::vector<Camera*> offscreen;
    for (Camera* c : cameras_)
        if (!c->targetTexture.empty()) offscreen.push_back(c);
    std::stable_sort(offscreen.begin(), offscreen.end(),
                     [](Camera* a, Camera* b) { return a->depth < b->depth; });
    for (Camera* c : offscreen) {
        int w = std::clamp(c->targetWidth, 16, 4096), h = std::clamp(c->targetHeight, 16, 4096);
        // Cameras that name the same target share one entry, and each clears it, so the picture of
        // the last one drawn is what remains.
        Target& t = targets_[c->targetTexture];
        std::string err;
        if (!t.target.Ensure(w, h, &err)) {
            // One flag serves all targets, which keeps a lasting failure from filling the log at
            // every frame.
            if (!warnedTargets_) Log::Error("camera " + c->Object().Path() + ": " + err);
            warnedTargets_ = true;
            continue;
        }
        t.target.Bind();
        DrawCamera(*c, w, h, false);
        t.drawn = true;
    }

    Camera* screen = ScreenCamera();
    bool scaled = screen && renderScale_ < 1.0f;
    // A 1280 x 720 screen at scale 0.5 is drawn at 640 x 360. The lower limit of 1 keeps a tiny
    // window from asking for an empty target.
    int sw = std::max(1, static_cast<int>(std::lround(static_cast<float>(width_) * renderScale_)));
    int sh = std::max(1, static_cast<int>(std::lround(static_cast<float>(height_) * renderScale_)));
    std::string err;
    if (scaled && !sceneTarget_.Ensure(sw, sh, &err)) {
        if (!warnedTargets_) Log::Error("the scaled screen: " + err);
        warnedTargets_ = true;
        // Falls back to drawing straight to the screen at full size.
        scaled = false;
    }
    if (scaled) {
        sceneTarget_.Bind();
        DrawCamera(*screen, sw, sh, true);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glViewport(0, 0, width_, height_);
        drawer_.DrawStretched(sceneTarget_.Color().Id());
    } else {
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glViewport(0, 0, width_, height_);
        if (screen) {
            DrawCamera(*screen, width_, height_, true);
        } else {
            // Without a screen camera the screen is cleared to black, and the interface below is
            // still drawn over it.
            glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        }
    }
    drawer_.EndViews();
    stats_.programs = static_cast<int>(drawer_.ProgramCount());
    // Gets the full window size whatever the render scale, so text and panels stay sharp.
    if (ui_)
        ui_->Draw(engine_, width_, height_, [this](std::string_view name) { return TargetTexture(name); });
    stats_.drawMs = MsSince(start);
}

// Writes indices into view.points and view.spots, not the lights themselves, so the command is
// only good for the view it was made with. For an unlit view the lists in the command are left as
// they were.
void RenderSystem::PickLights(const ViewParams& view, const Aabb& bounds, DrawCommand& c) const {
    // The lights whose reach touches the bounds, nearest first.
    auto pick = [&](const auto& lights, auto& out, uint8_t& count, size_t most) {
        // DrawCamera cuts the point lights to kMaxPointLights before this runs, so the array has
        // room for each of them.
        std::array<std::pair<float, uint8_t>, kMaxPointLights> near{};
        size_t n = 0;
        for (size_t i = 0; i < lights.size() && n < near.size(); ++i) {
            float d = DistanceToBox(lights[i].position, bounds);
            if (d >= lights[i].range) continue;
            // Insertion keeps the few candidates in order of distance.
            size_t j = n++;
            // Moves farther candidates up one place to make room. Distances arriving as 5, 2, 3
            // become 5, then 2, 5, then 2, 3, 5.
            for (; j > 0 && near[j - 1].first > d; --j) near[j] = near[j - 1];
            near[j] = {d, static_cast<uint8_t>(i)};
        }
        count = static_cast<uint8_t>(std::min(n, most));
        for (size_t i = 0; i < count; ++i) out[i] = near[i].second;
    };
    if (view.unlit) return;
    pick(view.points, c.points, c.pointCount, DrawCommand::kMaxPoints);
    pick(view.spots, c.spots, c.spotCount, DrawCommand::kMaxSpots);
}

// Draws into whatever framebuffer is bound; the caller sets it and the viewport, and passes the
// same size here for the aspect ratio. The screen flag changes no part of the scene: it only
// records the light counts and lets the debug lines through. Other statistics add up over the
// cameras of a frame.
void RenderSystem::DrawCamera(Camera& cam, int width, int height, bool screen) {
    ++stats_.camerasDrawn;
    Vec3 clear = Gamma(Vec3(cam.clearColor));
    glClearColor(clear.r, clear.g, clear.b, 1.0f);
    // glClear obeys the write masks, so one left off by an earlier pass would keep old depth or
    // colour in the buffer.
    glDepthMask(GL_TRUE);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

    ViewParams view;
    view.view = cam.ViewMatrix();
    view.projection = cam.ProjectionMatrix(static_cast<float>(width) / static_cast<float>(height));
    view.eye = cam.Object().Position();
    view.ambient = ambient_;
    view.fog = cam.unlit ? FogSettings{} : fog_;
    view.unlit = cam.unlit;
    Mat4 viewProj = view.projection * view.view;
    Frustum frustum = Frustum::FromMatrix(viewProj);

    // The lights nearest the eye among those whose reach the view can see.
    struct Candidate {
        Light* light;
        float score;
    };
    std::vector<Candidate> points, spots;
    if (!cam.unlit)
        for (Light* l : lights_) {
            // A light that is switched off this way must not use up one of the limited places.
            if (l->intensity <= 0.0f || l->range <= 0.0f) continue;
            Vec3 p = l->Object().Position();
            if (!frustum.Intersects(p, l->range)) continue;
            float d = glm::length(p - view.eye);
            // A light whose reach includes the eye scores its distance; any other pays 1000 for
            // each metre it falls short. A light 8 m away with range 10 scores 8, while one 5 m
            // away with range 2 scores 3005 and comes later.
            Candidate c{l, std::max(0.0f, d - l->range) * 1000.0f + d};
            (l->kind == LightType::Spot ? spots : points).push_back(c);
        }
    auto byScore = [](const Candidate& a, const Candidate& b) { return a.score < b.score; };
    std::sort(points.begin(), points.end(), byScore);
    std::sort(spots.begin(), spots.end(), byScore);
    for (size_t i = 0; i < points.size() && i < static_cast<size_t>(kMaxPointLights); ++i) {
        const Light& l = *points[i].light;
        view.points.push_back(PointLightData{l.Object().Position(), l.range,
                                             Vec3(l.color) * std::clamp(l.intensity, 0.0f, 8.0f)});
    }
    for (size_t i = 0; i < spots.size() && i < static_cast<size_t>(kMaxSpotLights); ++i) {
        const Light& l = *spots[i].light;
        // For a spotAngle of 60 the half angle is 30 degrees, and the two cosines are cos 30 =
        // 0.866 and cos 21 = 0.934. The clamp holds the half angle under 90 degrees, so both stay
        // positive.
        float half = glm::radians(std::clamp(l.spotAngle, 1.0f, 179.0f)) * 0.5f;
        view.spots.push_back(SpotLightData{l.Object().Position(), l.range, l.Object().Forward(),
                                           std::cos(half), std::cos(half * 0.7f),
                                           Vec3(l.color) * std::clamp(l.intensity, 0.0f, 8.0f)});
    }
    if (screen) {
        stats_.pointLights = static_cast<int>(view.points.size());
        stats_.spotLights = static_cast<int>(view.spots.size());
    }
    drawer_.BeginView(view);

    // Merged chunks: depth first, front to back, then shaded against it.
    commands_.clear();
    // Layers with at least one chunk in view; the depth meshes of the others are not drawn.
    std::vector<int> seenLayers;
    for (Chunk& c : chunks_) {
        if (!c.mesh.Valid() || !cam.cullingMask.Contains(c.layer)) continue;
        if (!frustum.Intersects(c.bounds)) {
            ++stats_.chunksCulled;
            continue;
        }
        ++stats_.chunksDrawn;
        if (std::find(seenLayers.begin(), seenLayers.end(), c.layer) == seenLayers.end())
            seenLayers.push_back(c.layer);
        DrawCommand cmd;
        cmd.mesh = &c.mesh;
        cmd.distance = DistanceToBox(view.eye, c.bounds);
        // The surface comes from the values stamped into the vertices, and cmd.model is left alone
        // because they are already in world space.
        cmd.perVertexSurface = true;
        PickLights(view, c.bounds, cmd);
        commands_.push_back(cmd);
    }
    auto nearFirst = [](const DrawCommand& a, const DrawCommand& b) { return a.distance < b.distance; };
    std::sort(commands_.begin(), commands_.end(), nearFirst);
    auto count = [&](const DrawCommand& c) {
        ++stats_.drawCalls;
        stats_.triangles += c.mesh->IndexCount() / 3;
    };
    drawer_.BeginDepthPass();
    for (int layer : seenLayers) {
        auto it = depthMeshes_.find(layer);
        if (it == depthMeshes_.end() || !it->second.Valid()) continue;
        DrawCommand depth;
        // Holds the whole layer, chunks outside the view included: one draw call instead of one
        // per chunk.
        depth.mesh = &it->second;
        drawer_.DrawDepth(depth);
        count(depth);
    }
    // Passes false because the depth pass has already laid down these surfaces. The single
    // renderers further on are not in the depth meshes and pass true.
    drawer_.BeginShadingPass(false);
    for (const DrawCommand& c : commands_) {
        drawer_.Draw(c);
        count(c);
    }

    // Single renderers: small and moving, drawn once with their own depth.
    commands_.clear();
    for (MeshRenderer* r : renderers_) {
        // Merged renderers were drawn with their chunks. What is left includes static ones that
        // were added after the merge.
        if (IsMerged(*r) || !cam.cullingMask.Contains(r->Object().Layer())) continue;
        Shape& s = ShapeFor(r->Shape());
        Mat4 m = r->ShapeMatrix();
        Aabb bounds = s.bounds.Transformed(m);
        if (!frustum.Intersects(bounds)) {
            ++stats_.singlesCulled;
            continue;
        }
        ++stats_.singlesDrawn;
        // Uploaded the first time the shape is seen. A valid GPU mesh is also what saves the shape
        // from being dropped by RebuildStatic.
        if (!s.gpu.Valid()) s.gpu.Upload(s.cpu, false);
        DrawCommand cmd;
        // The pointer stays good while later renderers add shapes to the cache, because each Shape
        // is allocated on its own.
        cmd.mesh = &s.gpu;
        cmd.model = m;
        cmd.distance = DistanceToBox(view.eye, bounds);
        cmd.surface = StampFor(*r);
        PickLights(view, bounds, cmd);
        commands_.push_back(cmd);
    }
    // Drawing the near ones first lets the depth test reject more of what lies behind them.
    std::sort(commands_.begin(), commands_.end(), nearFirst);
    drawer_.BeginShadingPass(true);
    for (const DrawCommand& c : commands_) {
        drawer_.Draw(c);
        count(c);
    }

    // Draws the object and its children a second time over the finished picture. This includes
    // merged renderers, which is why the shape is fetched on its own here and not taken from a
    // chunk.
    if (SceneObject* target = highlight_.Get(); target && target->ActiveInHierarchy()) {
        std::vector<MeshRenderer*> rs;
        target->GetComponentsInChildren<MeshRenderer>(rs);
        double t = engine_.GetTime().unscaledTime;
        // Swings between 0.10 and 1.00 at 1.2 beats a second, which makes the strength passed
        // below run from 0.136 to 0.28. It uses unscaled time, so it does not follow the game's
        // time scale.
        float pulse = 0.55f + 0.45f * static_cast<float>(std::sin(t * 2.0 * 3.14159265 * 1.2));
        for (MeshRenderer* r : rs) {
            if (!r->IsActiveAndEnabled() || !cam.cullingMask.Contains(r->Object().Layer())) continue;
            Shape& s = ShapeFor(r->Shape());
            if (!s.gpu.Valid()) s.gpu.Upload(s.cpu, false);
            DrawCommand cmd;
            cmd.mesh = &s.gpu;
            cmd.model = r->ShapeMatrix();
            // Mostly a rim: the face towards the eye keeps its texture readable in torchlight.
            drawer_.DrawHighlight(cmd, highlightColor, 0.12f + 0.16f * pulse);
            count(cmd);
        }
    }
    if (screen && debugDraw_) DrawDebugLines(viewProj);
}

// Gathers physics shapes, the navigation mesh and agents' goals into one list and draws it in a
// single call. Either system may be absent, in which case its lines are simply missing.
void RenderSystem::DrawDebugLines(const Mat4& viewProjection) {
    lines_.clear();
    auto line = [&](Vec3 a, Vec3 b, Color c) {
        uint32_t packed = PackColor(c);
        lines_.push_back(LineVertex{a, packed});
        lines_.push_back(LineVertex{b, packed});
    };
    if (PhysicsSystem* physics = PhysicsSystem::Of(engine_)) {
        std::vector<DebugLine> wire;
        physics->World().DebugLines(wire);
        for (const DebugLine& l : wire) line(l.from, l.to, l.color);
    }
    if (NavSystem* nav = NavSystem::Of(engine_); nav && nav->Mesh()) {
        std::vector<Vec3> tris;
        nav->Mesh()->DebugTriangles(tris);
        const Vec3 lift{0.0f, 0.03f, 0.0f};  // above the floor it lies on
        const Color navColor{0.1f, 0.8f, 0.9f, 1.0f};
        // The triangles come as a flat list of corners; the bound leaves out an incomplete one at
        // the end.
        for (size_t i = 0; i + 2 < tris.size(); i += 3) {
            line(tris[i] + lift, tris[i + 1] + lift, navColor);
            line(tris[i + 1] + lift, tris[i + 2] + lift, navColor);
            line(tris[i + 2] + lift, tris[i] + lift, navColor);
        }
    }
    const Color goal{1.0f, 0.2f, 0.9f, 1.0f};
    for (NavAgent* a : engine_.FindComponents<NavAgent>()) {
        std::optional<Vec3> d = a->Destination();
        if (!d) continue;
        line(a->Object().Position(), *d, goal);
        // Gives each goal a flat cross 0.5 m wide with an upright 0.5 m tall.
        const float s = 0.25f;  // metres, half the cross
        line(*d - Vec3(s, 0, 0), *d + Vec3(s, 0, 0), goal);
        line(*d - Vec3(0, 0, s), *d + Vec3(0, 0, s), goal);
        line(*d, *d + Vec3(0, 2.0f * s, 0), goal);
    }
    if (lines_.empty()) return;
    drawer_.DrawLines(lines_, viewProjection);
    ++stats_.drawCalls;
}

// ------------------------------------------------------------------ pictures

bool RenderSystem::CaptureFrame(PixelImage& out, std::string* error) {
    if (!GraphicsReady()) {
        if (error) *error = "there is nothing to capture: no window with graphics (headless run?)";
        return false;
    }
    // Empties GL's error queue, so that the check after the read reports only what happened during
    // this capture.
    while (glGetError() != GL_NO_ERROR) {
    }
    // Draws anew instead of reading what is there: once a frame has been presented, the back
    // buffer's contents are undefined.
    RenderFrame();
    out = PixelImage(width_, height_);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    // Packs the rows without padding. An alignment of 8 left set elsewhere would pad the rows of
    // an odd width and write past the end of the image.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width_, height_, GL_RGBA, GL_UNSIGNED_BYTE, out.rgba.data());
    if (GLenum e = glGetError(); e != GL_NO_ERROR) {
        if (error) *error = "reading the frame failed (GL error " + std::to_string(e) + ")";
        return false;
    }
    // GL returns the bottom row first.
    out.FlipRows();
    return true;
}

// Reads what a camera last drew into the target and does not draw anything new, so the picture can
// be older than the scene. The screen's framebuffer and viewport are bound again afterwards.
bool RenderSystem::ReadTarget(std::string_view name, PixelImage& out, std::string* error) {
    auto it = targets_.find(name);
    if (!GraphicsReady() || it == targets_.end() || !it->second.drawn) {
        if (error) *error = "no camera has drawn a target named \"" + std::string(name) + "\"";
        return false;
    }
    const GlRenderTarget& t = it->second.target;
    out = PixelImage(t.Width(), t.Height());
    t.Bind();
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, t.Width(), t.Height(), GL_RGBA, GL_UNSIGNED_BYTE, out.rgba.data());
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, width_, height_);
    out.FlipRows();
    return true;
}

// If the capture fails no file is written, and error keeps the reason for that failure.
bool RenderSystem::Screenshot(const std::filesystem::path& file, std::string* error) {
    PixelImage img;
    return CaptureFrame(img, error) && img.WritePng(file, error);
}

}  // namespace hh

/*
 * Turns draw commands into GL calls, compiling a shader variant for each mix of mode, light counts
 * and fog when it is first needed. Init comes first; each view then starts with BeginView, may lay
 * down depth alone, and shades its meshes, with glow and lines on top. EndViews hands the GL state
 * back. A method that binds a program from outside the variant map clears current_, and a serial
 * raised by each view tells a variant that its uniforms are out of date. The light indices in a
 * command point into the view given to BeginView.
 */
#include "engine/render/SceneDrawer.h"

#include "engine/render/GlApi.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <optional>

#include <glm/gtc/type_ptr.hpp>

#include "engine/render/ProceduralTexture.h"

namespace hh {

namespace {

// Material values arrive scaled to fit 0..1 and are scaled back here: layer by 255, emission by 4,
// shininess by 256. Layer 3 comes in as 3/255, becomes about 3.5 after adding the half, and floors
// to 3, so a small rounding error cannot pick the neighbouring layer.
constexpr const char* kSceneVertex = R"(
layout(location = 0) in vec3 a_position;
layout(location = 1) in vec3 a_normal;
layout(location = 2) in vec2 a_uv;
layout(location = 3) in vec4 a_color;
layout(location = 4) in vec4 a_emission;
layout(location = 5) in vec4 a_surface;
uniform mat4 u_viewProj;
uniform mat4 u_model;
uniform mat3 u_normalMatrix;
uniform float u_uvScale;
invariant gl_Position;
out vec3 v_world;
out vec3 v_normal;
out vec3 v_uvw;
out vec3 v_color;
flat out vec3 v_emission;
flat out vec2 v_shine;
void main() {
    vec4 world = u_model * vec4(a_position, 1.0);
    v_world = world.xyz;
    v_normal = u_normalMatrix * a_normal;
    v_uvw = vec3(a_uv * u_uvScale, floor(a_surface.r * 255.0 + 0.5));
    v_color = a_color.rgb;
    v_emission = a_emission.rgb * 4.0;
    v_shine = vec2(a_surface.g, max(1.0, a_surface.b * 256.0));
    gl_Position = u_viewProj * world;
}
)";

// Lights fade as (1 - (d/range)^2)^2 / (1 + 8 (d/range)^2): bright near the
// source, nothing at the range, so a light's reach is exactly its range. The
// highlight's x^n is taken as e^(n (x - 1)), close to it where highlights are
// (x near 1): one exponential instead of a logarithm and an exponential per
// light per pixel. Output gamma is 2 (a square root), the cheap side of 2.2.
constexpr const char* kSceneFragment = R"(
in vec3 v_world;
in vec3 v_normal;
in vec3 v_uvw;
in vec3 v_color;
flat in vec3 v_emission;
flat in vec2 v_shine;
out vec4 o_color;
uniform highp sampler2DArray u_textures;
uniform vec3 u_ambient;
uniform vec3 u_eye;
#if POINTS > 0
uniform vec4 u_pointPos[POINTS];  // xyz, w = 1 / range^2
uniform vec3 u_pointColor[POINTS];
#endif
#if SPOTS > 0
uniform vec4 u_spotPos[SPOTS];    // xyz, w = 1 / range^2
uniform vec4 u_spotDir[SPOTS];    // xyz, w = cos(outer half angle)
uniform vec4 u_spotColor[SPOTS];  // rgb, w = 1 / (cos inner - cos outer)
#endif
uniform vec4 u_fog;               // start, 1 / (end - start), density
uniform vec3 u_fogColor;
uniform vec4 u_highlight;         // rgb, strength

float Falloff(vec3 toLight, float invRange2) {
    float x = dot(toLight, toLight) * invRange2;
    float w = clamp(1.0 - x, 0.0, 1.0);
    return w * w / (1.0 + 8.0 * x);
}

vec3 Shade(vec3 L, vec3 N, vec3 V, vec3 albedo, vec3 light) {
    float ndl = max(dot(N, L), 0.0);
    float x = max(dot(N, normalize(L + V)), 0.0);
    float shine = ndl > 0.0 ? v_shine.x * exp2(v_shine.y * 1.442695 * (x - 1.0)) : 0.0;
    return light * (albedo * ndl + vec3(shine));
}

void main() {
    vec3 toEye = u_eye - v_world;
    float d2 = max(dot(toEye, toEye), 1e-8);
    float invDist = inversesqrt(d2);
    float dist = d2 * invDist;
#if MODE == 1
    vec3 color = texture(u_textures, v_uvw).rgb * v_color + v_emission;
#elif MODE == 2
    vec3 N = normalize(v_normal);
    vec3 V = toEye * invDist;
    float rim = 1.0 - max(dot(N, V), 0.0);
    vec3 color = u_highlight.rgb * u_highlight.a * (0.2 + 1.4 * rim * rim);
#else
    vec3 albedo = texture(u_textures, v_uvw).rgb * v_color;
    vec3 N = normalize(v_normal);
    vec3 V = toEye * invDist;
    vec3 color = albedo * u_ambient + v_emission;
#if POINTS > 0
    for (int i = 0; i < POINTS; ++i) {
        vec3 d = u_pointPos[i].xyz - v_world;
        color += Shade(normalize(d), N, V, albedo, u_pointColor[i] * Falloff(d, u_pointPos[i].w));
    }
#endif
#if SPOTS > 0
    for (int i = 0; i < SPOTS; ++i) {
        vec3 d = u_spotPos[i].xyz - v_world;
        vec3 L = normalize(d);
        float cone = clamp((dot(-L, u_spotDir[i].xyz) - u_spotDir[i].w) * u_spotColor[i].w, 0.0, 1.0);
        color += Shade(L, N, V, albedo, u_spotColor[i].rgb * (Falloff(d, u_spotPos[i].w) * cone * cone));
    }
#endif
#endif
#if FOG == 1
    float fog = clamp((dist - u_fog.x) * u_fog.y, 0.0, 1.0);
#elif FOG == 2
    float fd = u_fog.z * dist;
    float fog = 1.0 - exp(-fd * fd);
#endif
#if FOG > 0 && MODE == 2
    color *= 1.0 - fog;
#elif FOG > 0
    color = mix(color, u_fogColor, fog);
#endif
    o_color = vec4(sqrt(max(color, vec3(0.0))), 1.0);
}
)";

// The depth pass: the same position arithmetic as the scene vertex shader
// (invariant), so the shading pass meets exactly the depths it wrote.
constexpr const char* kDepthVertex = R"(
layout(location = 0) in vec3 a_position;
uniform mat4 u_viewProj;
uniform mat4 u_model;
invariant gl_Position;
void main() {
    vec4 world = u_model * vec4(a_position, 1.0);
    gl_Position = u_viewProj * world;
}
)";

// No colour output is needed: GL stores the depth of each fragment by itself.
constexpr const char* kDepthFragment = R"(
void main() {}
)";

// Line points are already in world space, so there is no model matrix.
constexpr const char* kLineVertex = R"(
layout(location = 0) in vec3 a_position;
layout(location = 1) in vec4 a_color;
uniform mat4 u_viewProj;
out vec4 v_color;
void main() {
    v_color = a_color;
    gl_Position = u_viewProj * vec4(a_position, 1.0);
}
)";

constexpr const char* kLineFragment = R"(
in vec4 v_color;
out vec4 o_color;
void main() { o_color = v_color; }
)";

// A texture stretched over the whole viewport: one triangle that covers it,
// made from the vertex index alone (no vertex buffer).
constexpr const char* kStretchVertex = R"(
out vec2 v_uv;
void main() {
    vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2));
    v_uv = p;
    gl_Position = vec4(p * 2.0 - 1.0, 0.0, 1.0);
}
)";

// The scene shader has already taken the square root for gamma, so the picture is copied as it is;
// a second root would brighten it.
constexpr const char* kStretchFragment = R"(
in vec2 v_uv;
out vec4 o_color;
uniform sampler2D u_picture;
void main() { o_color = vec4(texture(u_picture, v_uv).rgb, 1.0); }
)";

// Generated textures are the same for every engine in the process; tests
// open many windows and need not make them again.
const PixelImage& CachedTexture(TextureKind kind) {
    // One slot per kind, filled on first request. The array never grows or moves, so the
    // references handed out stay valid.
    static std::array<std::optional<PixelImage>, SceneDrawer::kTextureLayers> cache;
    auto& slot = cache[static_cast<size_t>(kind)];
    if (!slot) {
        if (kind == TextureKind::None) {
            // White multiplies to no change, so a surface without a texture shows its plain vertex
            // colour.
            slot = PixelImage(SceneDrawer::kTextureSize, SceneDrawer::kTextureSize);
            std::fill(slot->rgba.begin(), slot->rgba.end(), uint8_t{255});
        } else {
            slot = GenerateTexture(kind, SceneDrawer::kTextureSize);
        }
    }
    return *slot;
}

}  // namespace

// One compiled variant with its uniform locations, and a record of which view and lights its
// uniforms hold, so that unchanged values are not sent again.
struct SceneDrawer::Program {
    GlProgram program;
    // A location stays -1 when the variant has no such uniform, as with the lights in an unlit
    // one. GL ignores writes to -1, so the setters need not ask which variant they serve.
    int viewProj = -1, model = -1, normalMatrix = -1, uvScale = -1, textures = -1, ambient = -1, eye = -1,
        pointPos = -1, pointColor = -1, spotPos = -1, spotDir = -1, spotColor = -1, fog = -1, fogColor = -1,
        highlight = -1;
    int points = 0, spots = 0;
    uint64_t viewSerial = 0;     // the view whose uniforms it holds
    uint64_t lightsKey = ~0ull;  // the light subset it holds
};

SceneDrawer::SceneDrawer() = default;
SceneDrawer::~SceneDrawer() = default;

// Needs a current GL context. On failure everything built so far is released, the message goes to
// error unless that is null, and the drawer stays not ready.
bool SceneDrawer::Init(bool gles, std::string* error) {
    Shutdown();
    gles_ = gles;
    std::string err;
    if (!depth_.Build(gles, kDepthVertex, kDepthFragment, &err) ||
        !lines_.Build(gles, kLineVertex, kLineFragment, &err) ||
        !stretch_.Build(gles, kStretchVertex, kStretchFragment, &err)) {
        if (error) *error = "the scene shaders do not build: " + err;
        Shutdown();
        return false;
    }
    linesViewProj_ = lines_.Uniform("u_viewProj");
    depthViewProj_ = depth_.Uniform("u_viewProj");
    depthModel_ = depth_.Uniform("u_model");
    // Has to be set before PrepareTextures below, which returns at once while it is false.
    ready_ = true;
    // The common variants now, so a faulty driver shows at start-up, not mid-game.
    for (int mode : {kLit, kUnlit})
        if (!Use(mode, mode == kLit ? 1 : 0, 0).program.Id()) {
            if (error) *error = "the scene shaders do not build";
            Shutdown();
            return false;
        }

    // A core profile draws nothing without a bound vertex array, so the triangle made from vertex
    // indices needs this empty one.
    glGenVertexArrays(1, &emptyVao_);
    glGenVertexArrays(1, &lineVao_);
    glGenBuffers(1, &lineVbo_);
    glBindVertexArray(lineVao_);
    // glVertexAttribPointer records the buffer bound at the time of the call, so this binding must
    // come before the two attribute set-ups.
    glBindBuffer(GL_ARRAY_BUFFER, lineVbo_);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(LineVertex),
                          reinterpret_cast<void*>(offsetof(LineVertex, position)));
    glEnableVertexAttribArray(1);
    // Normalised bytes: 255 reaches the shader as 1.0.
    glVertexAttribPointer(1, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(LineVertex),
                          reinterpret_cast<void*>(offsetof(LineVertex, color)));
    glBindVertexArray(0);
    present_.fill(false);
    // Uploads an array with every layer white, so there is something to sample before the first
    // materials are prepared.
    PrepareTextures({TextureKind::None});
    return true;
}

// Needs the context still current. It copes with a half-finished Init and with repeated calls,
// because names are tested before deletion and zeroed after it.
void SceneDrawer::Shutdown() {
    programs_.clear();
    // It points into programs_, whose entries have just been destroyed.
    current_ = nullptr;
    depth_.Release();
    lines_.Release();
    stretch_.Release();
    textures_.Release();
    present_.fill(false);
    if (emptyVao_) glDeleteVertexArrays(1, &emptyVao_);
    emptyVao_ = 0;
    if (lineVao_) glDeleteVertexArrays(1, &lineVao_);
    if (lineVbo_) glDeleteBuffers(1, &lineVbo_);
    lineVao_ = lineVbo_ = 0;
    ready_ = false;
}

// Adds kinds to those already present; none is dropped before Shutdown. One new kind uploads the
// whole array again, so it is best to pass all the kinds of a scene together.
void SceneDrawer::PrepareTextures(const std::vector<TextureKind>& kinds) {
    if (!ready_) return;
    bool missing = false;
    for (TextureKind k : kinds) missing |= !present_[static_cast<size_t>(k)];
    if (!missing && textures_.Id()) return;
    for (TextureKind k : kinds) present_[static_cast<size_t>(k)] = true;
    // Kinds nobody uses stay white: generating them would only cost start-up time.
    std::vector<PixelImage> layers;
    // The layer index is the numeric value of the kind, so the layers must be pushed in this
    // order, without gaps.
    for (int i = 0; i < kTextureLayers; ++i)
        layers.push_back(present_[static_cast<size_t>(i)] ? CachedTexture(static_cast<TextureKind>(i))
                                                          : CachedTexture(TextureKind::None));
    textures_.UploadArray(layers);
}

// Returns the variant bound and holding the current view's uniforms, building it if needed. A
// variant that fails to build is kept in the map as well, so it is not compiled again at each
// draw.
SceneDrawer::Program& SceneDrawer::Use(int mode, int points, int spots) {
    // Unlit drawing ignores fog; forcing 0 keeps one unlit variant instead of one per fog mode.
    int fog = mode == kUnlit ? 0 : view_.fog.mode;
    // Mode takes bits 0-1, points bits 2-5, spots bits 6-7 and fog the bits from 8 up. Mode 0 with
    // 3 points, 1 spot and fog 2 gives 12 + 64 + 512 = 588. A larger range for any of them needs
    // wider fields, or two variants would share a key.
    int key = mode | (points << 2) | (spots << 6) | (fog << 8);
    auto it = programs_.find(key);
    if (it == programs_.end()) {
        auto p = std::make_unique<Program>();
        std::string defines = "#define MODE " + std::to_string(mode) + "\n#define POINTS " +
                              std::to_string(points) + "\n#define SPOTS " + std::to_string(spots) +
                              "\n#define FOG " + std::to_string(fog) + "\n";
        std::string err;
        if (p->program.Build(gles_, kSceneVertex, defines + kSceneFragment, &err)) {
            GlProgram& g = p->program;
            p->viewProj = g.Uniform("u_viewProj");
            p->model = g.Uniform("u_model");
            p->normalMatrix = g.Uniform("u_normalMatrix");
            p->uvScale = g.Uniform("u_uvScale");
            p->textures = g.Uniform("u_textures");
            p->ambient = g.Uniform("u_ambient");
            p->eye = g.Uniform("u_eye");
            p->pointPos = g.Uniform("u_pointPos");
            p->pointColor = g.Uniform("u_pointColor");
            p->spotPos = g.Uniform("u_spotPos");
            p->spotDir = g.Uniform("u_spotDir");
            p->spotColor = g.Uniform("u_spotColor");
            p->fog = g.Uniform("u_fog");
            p->fogColor = g.Uniform("u_fogColor");
            p->highlight = g.Uniform("u_highlight");
        }
        p->points = points;
        p->spots = spots;
        it = programs_.emplace(key, std::move(p)).first;
    }
    Program& p = *it->second;
    if (current_ != &p) {
        p.program.Use();
        current_ = &p;
    }
    // GL keeps uniform values with each program, so they need sending only once per view and
    // variant.
    if (p.viewSerial != viewSerial_) SetViewUniforms(p);
    return p;
}

void SceneDrawer::SetViewUniforms(Program& p) {
    p.viewSerial = viewSerial_;
    // The key is made of indices into the view's light lists. The same indices in a new view can
    // mean other lights, so the old key must not match.
    p.lightsKey = ~0ull;
    glUniformMatrix4fv(p.viewProj, 1, GL_FALSE, glm::value_ptr(viewProj_));
    glUniform1i(p.textures, 0);
    glUniform3fv(p.ambient, 1, glm::value_ptr(view_.ambient));
    glUniform3fv(p.eye, 1, glm::value_ptr(view_.eye));
    // Packed as the shader reads it: start, 1 / (end - start), density. With start 4 and end 18
    // the second value is 1/14, so a point 11 m away gets (11 - 4) / 14 = 0.5 fog. The 1e-3 floor
    // avoids dividing by zero when end is not beyond start.
    Vec4 fog{0.0f};
    if (view_.fog.mode == FogSettings::kLinear)
        fog = Vec4(view_.fog.start, 1.0f / std::max(1e-3f, view_.fog.end - view_.fog.start), 0.0f, 0.0f);
    else if (view_.fog.mode == FogSettings::kExponential)
        fog = Vec4(0.0f, 0.0f, view_.fog.density, 0.0f);
    glUniform4fv(p.fog, 1, glm::value_ptr(fog));
    glUniform3fv(p.fogColor, 1, glm::value_ptr(view_.fog.color));
}

// Sets the state for one view but neither binds nor clears a framebuffer; the caller does that.
// Raising the serial makes each variant reload its view uniforms at its next use.
void SceneDrawer::BeginView(const ViewParams& v) {
    view_ = v;
    viewProj_ = v.projection * v.view;
    ++viewSerial_;
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    // The view matrix mirrors (see Camera::ViewMatrix), so outward faces wind clockwise on screen.
    glFrontFace(GL_CW);
    glDisable(GL_BLEND);
    glDisable(GL_POLYGON_OFFSET_FILL);
    textures_.Bind(0);
    depth_.Use();
    current_ = nullptr;
    glUniformMatrix4fv(depthViewProj_, 1, GL_FALSE, glm::value_ptr(viewProj_));
    // The default suits a view without a depth pass: the meshes test and write depth while being
    // shaded.
    BeginShadingPass(true);
}

void SceneDrawer::BeginDepthPass() {
    depth_.Use();
    current_ = nullptr;
    glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
    glDepthFunc(GL_LESS);
    glDepthMask(GL_TRUE);
}

// Writes its matrix to whichever program is bound, so it belongs between BeginDepthPass and the
// first shaded draw.
void SceneDrawer::DrawDepth(const DrawCommand& c) {
    if (!c.mesh || !c.mesh->Valid()) return;
    glUniformMatrix4fv(depthModel_, 1, GL_FALSE, glm::value_ptr(c.model));
    c.mesh->Draw();
}

// Pass false after a depth pass: the nearest surfaces are in the depth buffer already, so a
// fragment must pass at equal depth and has nothing to write. The choice is remembered because
// DrawHighlight changes this state and puts it back.
void SceneDrawer::BeginShadingPass(bool depthWrites) {
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    depthFunc_ = depthWrites ? GL_LESS : GL_LEQUAL;
    depthWrites_ = depthWrites;
    glDepthFunc(static_cast<GLenum>(depthFunc_));
    glDepthMask(depthWrites ? GL_TRUE : GL_FALSE);
}

void SceneDrawer::SetModel(const Program& p, const Mat4& model) {
    glUniformMatrix4fv(p.model, 1, GL_FALSE, glm::value_ptr(model));
    // The inverse transpose keeps normals perpendicular under uneven scale: stretching x by 2
    // halves the normal's x. Its length may change, so the fragment shader normalises it.
    glm::mat3 n = glm::transpose(glm::inverse(glm::mat3(model)));
    glUniformMatrix3fv(p.normalMatrix, 1, GL_FALSE, glm::value_ptr(n));
}

void SceneDrawer::SetSurface(const DrawCommand& c) {
    // Shared shapes read their material from the generic attribute values.
    const SurfaceStamp& s = c.surface;
    glUniform1f(current_->uvScale, c.perVertexSurface ? 1.0f : s.tiling);
    // These meshes carry colour, emission and surface in their own vertices, with texture
    // coordinates that need no further tiling.
    if (c.perVertexSurface) return;
    glVertexAttrib4f(3, s.color.r, s.color.g, s.color.b, s.color.a);
    // Divided by 4 because the vertex shader multiplies by 4 for both kinds of mesh.
    glVertexAttrib4f(4, s.emission.r / 4.0f, s.emission.g / 4.0f, s.emission.b / 4.0f, 0.0f);
    glVertexAttrib4f(5, static_cast<float>(s.layer) / 255.0f, s.specular, s.shininess / 256.0f, 0.0f);
}

void SceneDrawer::SetLights(Program& p, const DrawCommand& c) {
    // Each light index takes four bits, so indices must stay below 16. Points 1 and 3 with spot 0
    // give ((1 * 16) + 3) * 16 + 0 = 304. The counts are fixed per variant, so keys of different
    // lengths never meet.
    uint64_t key = 0;
    for (int i = 0; i < p.points; ++i) key = key * 16 + c.points[static_cast<size_t>(i)];
    for (int i = 0; i < p.spots; ++i) key = key * 16 + c.spots[static_cast<size_t>(i)];
    if (key == p.lightsKey) return;
    p.lightsKey = key;
    if (p.points > 0) {
        std::array<Vec4, DrawCommand::kMaxPoints> pos{};
        std::array<Vec3, DrawCommand::kMaxPoints> col{};
        for (int i = 0; i < p.points; ++i) {
            const PointLightData& l = view_.points[c.points[static_cast<size_t>(i)]];
            float r = std::max(1e-3f, l.range);
            // The shader multiplies the squared distance by w. At range 4, w is 1/16; a point 2 m
            // away gets x = 0.25 and a falloff of 0.75 * 0.75 / (1 + 2) = 0.1875.
            pos[static_cast<size_t>(i)] = Vec4(l.position, 1.0f / (r * r));
            col[static_cast<size_t>(i)] = l.color;
        }
        glUniform4fv(p.pointPos, p.points, glm::value_ptr(pos[0]));
        glUniform3fv(p.pointColor, p.points, glm::value_ptr(col[0]));
    }
    if (p.spots > 0) {
        std::array<Vec4, DrawCommand::kMaxSpots> pos{}, dir{}, col{};
        for (int i = 0; i < p.spots; ++i) {
            const SpotLightData& l = view_.spots[c.spots[static_cast<size_t>(i)]];
            float r = std::max(1e-3f, l.range);
            pos[static_cast<size_t>(i)] = Vec4(l.position, 1.0f / (r * r));
            dir[static_cast<size_t>(i)] = Vec4(glm::normalize(l.direction), l.cosOuter);
            // Turns the cosine between the cone's edges into 0..1. With inner 0.9 and outer 0.8
            // the factor is 10, so a cosine of 0.85 gives 0.5, which the shader squares to 0.25.
            // The floor covers equal cosines.
            col[static_cast<size_t>(i)] = Vec4(l.color, 1.0f / std::max(1e-4f, l.cosInner - l.cosOuter));
        }
        glUniform4fv(p.spotPos, p.spots, glm::value_ptr(pos[0]));
        glUniform4fv(p.spotDir, p.spots, glm::value_ptr(dir[0]));
        glUniform4fv(p.spotColor, p.spots, glm::value_ptr(col[0]));
    }
}

void SceneDrawer::Draw(const DrawCommand& c) {
    if (!c.mesh || !c.mesh->Valid()) return;
    // Use must come first: the setters below write to the bound program, and SetSurface reads
    // current_. The command's counts choose the variant, so its shader loops run over exactly its
    // own lights.
    Program& p = view_.unlit ? Use(kUnlit, 0, 0) : Use(kLit, c.pointCount, c.spotCount);
    SetModel(p, c.model);
    SetSurface(c);
    SetLights(p, c);
    c.mesh->Draw();
}

// Draws the mesh a second time and adds its glow to the picture already there. Fog only dims the
// glow, since mixing in the fog colour would add that too.
void SceneDrawer::DrawHighlight(const DrawCommand& c, Color color, float strength) {
    if (!c.mesh || !c.mesh->Valid()) return;
    Program& p = Use(kHighlight, 0, 0);
    glEnable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ONE);
    glDepthFunc(GL_LEQUAL);
    glDepthMask(GL_FALSE);
    glEnable(GL_POLYGON_OFFSET_FILL);
    // Pulls the surface slightly towards the viewer, so the glow does not lose the depth test
    // against the same surface drawn before.
    glPolygonOffset(-1.0f, -4.0f);
    glUniform4f(p.highlight, color.r, color.g, color.b, strength);
    SetModel(p, c.model);
    SetSurface(c);
    c.mesh->Draw();
    glDisable(GL_POLYGON_OFFSET_FILL);
    // Back to what BeginShadingPass chose, so more meshes can be drawn after a highlight.
    glDepthFunc(static_cast<GLenum>(depthFunc_));
    glDepthMask(depthWrites_ ? GL_TRUE : GL_FALSE);
    glDisable(GL_BLEND);
}

// Each pair of vertices is one line. The depth test is off, so lines show through walls.
void SceneDrawer::DrawLines(const std::vector<LineVertex>& lines, const Mat4& viewProjection) {
    if (lines.empty() || !ready_) return;
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    lines_.Use();
    current_ = nullptr;
    glUniformMatrix4fv(linesViewProj_, 1, GL_FALSE, glm::value_ptr(viewProjection));
    glBindVertexArray(lineVao_);
    // The array buffer binding is not part of the vertex array, so glBufferData needs it made
    // again here.
    glBindBuffer(GL_ARRAY_BUFFER, lineVbo_);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(lines.size() * sizeof(LineVertex)), lines.data(),
                 GL_STREAM_DRAW);
    glDrawArrays(GL_LINES, 0, static_cast<GLsizei>(lines.size()));
    glBindVertexArray(0);
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_CULL_FACE);
}

// Fills the current viewport of the bound framebuffer. Depth test and culling stay off afterwards,
// so further 3D drawing needs a new BeginView.
void SceneDrawer::DrawStretched(unsigned texture) {
    if (!ready_) return;
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glDisable(GL_BLEND);
    glDepthMask(GL_FALSE);
    stretch_.Use();
    current_ = nullptr;
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, texture);
    glUniform1i(stretch_.Uniform("u_picture"), 0);
    glBindVertexArray(emptyVao_);
    // Vertex indices 0, 1 and 2 give the corners (-1, -1), (3, -1) and (-1, 3). The part inside
    // the screen square runs from 0 to 1 in texture coordinates.
    glDrawArrays(GL_TRIANGLES, 0, 3);
    glBindVertexArray(0);
    glBindTexture(GL_TEXTURE_2D, 0);
    glDepthMask(GL_TRUE);
}

// Puts the state changed by the views back to GL's defaults, including the winding that BeginView
// reversed, so that whatever draws next does not inherit it.
void SceneDrawer::EndViews() {
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glDisable(GL_BLEND);
    glDisable(GL_POLYGON_OFFSET_FILL);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glDepthMask(GL_TRUE);
    glDepthFunc(GL_LESS);
    glFrontFace(GL_CCW);
    glBindVertexArray(0);
    glUseProgram(0);
    current_ = nullptr;
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D_ARRAY, 0);
}

}  // namespace hh

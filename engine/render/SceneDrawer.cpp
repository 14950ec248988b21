#include "engine/render/SceneDrawer.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <cmath>
#include <cstddef>

#include <glm/gtc/type_ptr.hpp>

#include "engine/render/ProceduralTexture.h"

namespace hh {

namespace {

constexpr const char* kLitVertex = R"(
layout(location = 0) in vec3 a_position;
layout(location = 1) in vec3 a_normal;
layout(location = 2) in vec2 a_uv;
layout(location = 3) in vec4 a_color;
uniform mat4 u_viewProj;
uniform mat4 u_model;
uniform mat3 u_normalMatrix;
out vec3 v_world;
out vec3 v_normal;
out vec2 v_uv;
out vec4 v_color;
void main() {
    vec4 world = u_model * vec4(a_position, 1.0);
    v_world = world.xyz;
    v_normal = u_normalMatrix * a_normal;
    v_uv = a_uv;
    v_color = a_color;
    gl_Position = u_viewProj * world;
}
)";

// Lights fade as (1 - (d/range)^2)^2 / (1 + 8 (d/range)^2): bright near the
// source, nothing at the range, so a light's reach is exactly its range.
constexpr const char* kLitFragment = R"(
in vec3 v_world;
in vec3 v_normal;
in vec2 v_uv;
in vec4 v_color;
out vec4 o_color;
uniform sampler2D u_texture;
uniform float u_tiling;
uniform vec4 u_tint;
uniform vec3 u_emission;
uniform vec2 u_specular;      // strength, shininess
uniform vec3 u_ambient;
uniform vec3 u_eye;
uniform int u_pointCount;
uniform vec4 u_pointPos[8];   // xyz, w = 1 / range^2
uniform vec3 u_pointColor[8];
uniform int u_spotCount;
uniform vec4 u_spotPos[2];    // xyz, w = 1 / range^2
uniform vec4 u_spotDir[2];    // xyz, w = cos(outer half angle)
uniform vec4 u_spotColor[2];  // rgb, w = 1 / (cos inner - cos outer)
uniform vec4 u_fog;           // start, 1 / (end - start), density, mode (0 none, 1 linear, 2 exponential)
uniform vec3 u_fogColor;
uniform int u_mode;           // 0 lit, 1 unlit, 2 highlight
uniform vec4 u_highlight;     // rgb, strength

float Falloff(vec3 toLight, float invRange2) {
    float x = dot(toLight, toLight) * invRange2;
    float w = clamp(1.0 - x, 0.0, 1.0);
    return w * w / (1.0 + 8.0 * x);
}

vec3 Shade(vec3 L, vec3 N, vec3 V, vec3 albedo, vec3 light) {
    float ndl = max(dot(N, L), 0.0);
    vec3 H = normalize(L + V);
    float spec = ndl > 0.0 ? u_specular.x * pow(max(dot(N, H), 0.0), u_specular.y) : 0.0;
    return light * (albedo * ndl + vec3(spec));
}

void main() {
    vec3 N = normalize(v_normal);
    vec3 toEye = u_eye - v_world;
    float dist = length(toEye);
    vec3 V = toEye / max(dist, 1e-4);
    vec3 albedo = texture(u_texture, v_uv * u_tiling).rgb * u_tint.rgb * v_color.rgb;
    vec3 color;
    if (u_mode == 1) {
        color = albedo + u_emission;
    } else if (u_mode == 2) {
        float rim = 1.0 - max(dot(N, V), 0.0);
        color = u_highlight.rgb * u_highlight.a * (0.35 + 1.2 * rim * rim);
    } else {
        color = albedo * u_ambient + u_emission;
        for (int i = 0; i < u_pointCount; ++i) {
            vec3 d = u_pointPos[i].xyz - v_world;
            float f = Falloff(d, u_pointPos[i].w);
            if (f > 0.0) color += Shade(normalize(d), N, V, albedo, u_pointColor[i] * f);
        }
        for (int i = 0; i < u_spotCount; ++i) {
            vec3 d = u_spotPos[i].xyz - v_world;
            vec3 L = normalize(d);
            float cone = clamp((dot(-L, u_spotDir[i].xyz) - u_spotDir[i].w) * u_spotColor[i].w, 0.0, 1.0);
            float f = Falloff(d, u_spotPos[i].w) * cone * cone;
            if (f > 0.0) color += Shade(L, N, V, albedo, u_spotColor[i].rgb * f);
        }
    }
    if (u_fog.w > 0.5) {
        float fog = u_fog.w < 1.5 ? clamp((dist - u_fog.x) * u_fog.y, 0.0, 1.0)
                                  : 1.0 - exp(-(u_fog.z * dist) * (u_fog.z * dist));
        color = u_mode == 2 ? color * (1.0 - fog) : mix(color, u_fogColor, fog);
    }
    o_color = vec4(pow(max(color, vec3(0.0)), vec3(1.0 / 2.2)), 1.0);
}
)";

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

}  // namespace

bool SceneDrawer::Init(bool gles, std::string* error) {
    Shutdown();
    std::string err;
    if (!lit_.Build(gles, kLitVertex, kLitFragment, &err) || !lines_.Build(gles, kLineVertex, kLineFragment, &err)) {
        if (error) *error = "the scene shaders do not build: " + err;
        Shutdown();
        return false;
    }
    u_.viewProj = lit_.Uniform("u_viewProj");
    u_.model = lit_.Uniform("u_model");
    u_.normalMatrix = lit_.Uniform("u_normalMatrix");
    u_.texture = lit_.Uniform("u_texture");
    u_.tiling = lit_.Uniform("u_tiling");
    u_.tint = lit_.Uniform("u_tint");
    u_.emission = lit_.Uniform("u_emission");
    u_.specular = lit_.Uniform("u_specular");
    u_.ambient = lit_.Uniform("u_ambient");
    u_.eye = lit_.Uniform("u_eye");
    u_.pointCount = lit_.Uniform("u_pointCount");
    u_.pointPos = lit_.Uniform("u_pointPos");
    u_.pointColor = lit_.Uniform("u_pointColor");
    u_.spotCount = lit_.Uniform("u_spotCount");
    u_.spotPos = lit_.Uniform("u_spotPos");
    u_.spotDir = lit_.Uniform("u_spotDir");
    u_.spotColor = lit_.Uniform("u_spotColor");
    u_.fog = lit_.Uniform("u_fog");
    u_.fogColor = lit_.Uniform("u_fogColor");
    u_.mode = lit_.Uniform("u_mode");
    u_.highlight = lit_.Uniform("u_highlight");
    linesViewProj_ = lines_.Uniform("u_viewProj");

    glGenVertexArrays(1, &lineVao_);
    glGenBuffers(1, &lineVbo_);
    glBindVertexArray(lineVao_);
    glBindBuffer(GL_ARRAY_BUFFER, lineVbo_);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(LineVertex),
                          reinterpret_cast<void*>(offsetof(LineVertex, position)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(LineVertex),
                          reinterpret_cast<void*>(offsetof(LineVertex, color)));
    glBindVertexArray(0);

    // Plain white stands in for "no texture", so one shader serves every material.
    textures_[static_cast<size_t>(TextureKind::None)].UploadTiled(GenerateTexture(TextureKind::None));
    generated_[static_cast<size_t>(TextureKind::None)] = true;
    ready_ = true;
    return true;
}

void SceneDrawer::Shutdown() {
    lit_.Release();
    lines_.Release();
    for (GlTexture& t : textures_) t.Release();
    generated_.fill(false);
    if (lineVao_) glDeleteVertexArrays(1, &lineVao_);
    if (lineVbo_) glDeleteBuffers(1, &lineVbo_);
    lineVao_ = lineVbo_ = 0;
    ready_ = false;
}

void SceneDrawer::PrepareMaterials(const MaterialLibrary& materials) {
    if (!ready_) return;
    for (size_t i = 0; i < materials.Count(); ++i) {
        auto kind = static_cast<size_t>(materials.At(static_cast<int>(i)).texture);
        if (kind >= textures_.size() || generated_[kind]) continue;
        textures_[kind].UploadTiled(GenerateTexture(static_cast<TextureKind>(kind), kTextureSize));
        generated_[kind] = true;
    }
    boundTexture_ = -1;
}

void SceneDrawer::BeginView(const ViewParams& v) {
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    glDepthMask(GL_TRUE);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    // The view matrix mirrors (see Camera::ViewMatrix), so outward faces wind clockwise on screen.
    glFrontFace(GL_CW);
    glDisable(GL_BLEND);
    glDisable(GL_POLYGON_OFFSET_FILL);

    lit_.Use();
    Mat4 vp = v.projection * v.view;
    glUniformMatrix4fv(u_.viewProj, 1, GL_FALSE, glm::value_ptr(vp));
    glUniform1i(u_.texture, 0);
    glUniform3fv(u_.ambient, 1, glm::value_ptr(v.ambient));
    glUniform3fv(u_.eye, 1, glm::value_ptr(v.eye));

    std::array<Vec4, kMaxPoints> pp{};
    std::array<Vec3, kMaxPoints> pc{};
    int np = std::min<int>(kMaxPoints, static_cast<int>(v.points.size()));
    for (int i = 0; i < np; ++i) {
        const PointLightData& l = v.points[static_cast<size_t>(i)];
        float r = std::max(1e-3f, l.range);
        pp[static_cast<size_t>(i)] = Vec4(l.position, 1.0f / (r * r));
        pc[static_cast<size_t>(i)] = l.color;
    }
    std::array<Vec4, kMaxSpots> sp{}, sd{}, sc{};
    int ns = std::min<int>(kMaxSpots, static_cast<int>(v.spots.size()));
    for (int i = 0; i < ns; ++i) {
        const SpotLightData& l = v.spots[static_cast<size_t>(i)];
        float r = std::max(1e-3f, l.range);
        float edge = std::max(1e-4f, l.cosInner - l.cosOuter);
        sp[static_cast<size_t>(i)] = Vec4(l.position, 1.0f / (r * r));
        sd[static_cast<size_t>(i)] = Vec4(glm::normalize(l.direction), l.cosOuter);
        sc[static_cast<size_t>(i)] = Vec4(l.color, 1.0f / edge);
    }
    glUniform1i(u_.pointCount, v.unlit ? 0 : np);
    glUniform4fv(u_.pointPos, kMaxPoints, glm::value_ptr(pp[0]));
    glUniform3fv(u_.pointColor, kMaxPoints, glm::value_ptr(pc[0]));
    glUniform1i(u_.spotCount, v.unlit ? 0 : ns);
    glUniform4fv(u_.spotPos, kMaxSpots, glm::value_ptr(sp[0]));
    glUniform4fv(u_.spotDir, kMaxSpots, glm::value_ptr(sd[0]));
    glUniform4fv(u_.spotColor, kMaxSpots, glm::value_ptr(sc[0]));

    Vec4 fog{0.0f};
    if (!v.unlit && v.fog.mode == FogSettings::kLinear)
        fog = Vec4(v.fog.start, 1.0f / std::max(1e-3f, v.fog.end - v.fog.start), 0.0f, 1.0f);
    else if (!v.unlit && v.fog.mode == FogSettings::kExponential)
        fog = Vec4(0.0f, 0.0f, v.fog.density, 2.0f);
    glUniform4fv(u_.fog, 1, glm::value_ptr(fog));
    glUniform3fv(u_.fogColor, 1, glm::value_ptr(v.fog.color));
    mode_ = v.unlit ? 1 : 0;
    glUniform1i(u_.mode, mode_);
    glActiveTexture(GL_TEXTURE0);
    boundTexture_ = -1;
}

void SceneDrawer::SetModel(const DrawCommand& c) {
    glUniformMatrix4fv(u_.model, 1, GL_FALSE, glm::value_ptr(c.model));
    glm::mat3 n = glm::transpose(glm::inverse(glm::mat3(c.model)));
    glUniformMatrix3fv(u_.normalMatrix, 1, GL_FALSE, glm::value_ptr(n));
}

void SceneDrawer::Draw(const DrawCommand& c, const MaterialLibrary& materials) {
    if (!c.mesh || !c.mesh->Valid()) return;
    int index = c.material >= 0 && static_cast<size_t>(c.material) < materials.Count() ? c.material : 0;
    const Material& m = materials.At(index);
    auto kind = static_cast<int>(m.texture);
    if (!generated_[static_cast<size_t>(kind)]) kind = static_cast<int>(TextureKind::None);
    if (kind != boundTexture_) {
        glBindTexture(GL_TEXTURE_2D, textures_[static_cast<size_t>(kind)].Id());
        boundTexture_ = kind;
    }
    SetModel(c);
    glUniform1f(u_.tiling, m.tiling);
    Color tint = m.color * c.tint;
    glUniform4fv(u_.tint, 1, glm::value_ptr(tint));
    glUniform3fv(u_.emission, 1, glm::value_ptr(m.emission));
    glUniform2f(u_.specular, m.specular, m.shininess);
    c.mesh->Draw();
}

void SceneDrawer::DrawHighlight(const DrawCommand& c, Color color, float strength) {
    if (!c.mesh || !c.mesh->Valid()) return;
    glEnable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ONE);
    glDepthFunc(GL_LEQUAL);
    glDepthMask(GL_FALSE);
    glEnable(GL_POLYGON_OFFSET_FILL);
    glPolygonOffset(-1.0f, -4.0f);
    glUniform1i(u_.mode, 2);
    glUniform4f(u_.highlight, color.r, color.g, color.b, strength);
    SetModel(c);
    c.mesh->Draw();
    glUniform1i(u_.mode, mode_);
    glDisable(GL_POLYGON_OFFSET_FILL);
    glDepthMask(GL_TRUE);
    glDepthFunc(GL_LESS);
    glDisable(GL_BLEND);
}

void SceneDrawer::DrawLines(const std::vector<LineVertex>& lines, const Mat4& viewProjection) {
    if (lines.empty() || !ready_) return;
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    lines_.Use();
    glUniformMatrix4fv(linesViewProj_, 1, GL_FALSE, glm::value_ptr(viewProjection));
    glBindVertexArray(lineVao_);
    glBindBuffer(GL_ARRAY_BUFFER, lineVbo_);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(lines.size() * sizeof(LineVertex)), lines.data(),
                 GL_STREAM_DRAW);
    glDrawArrays(GL_LINES, 0, static_cast<GLsizei>(lines.size()));
    glBindVertexArray(0);
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_CULL_FACE);
    lit_.Use();
}

void SceneDrawer::EndViews() {
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glDisable(GL_BLEND);
    glDisable(GL_POLYGON_OFFSET_FILL);
    glDepthMask(GL_TRUE);
    glFrontFace(GL_CCW);
    glBindVertexArray(0);
    glUseProgram(0);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, 0);
    boundTexture_ = -1;
}

}  // namespace hh

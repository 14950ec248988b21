/*
 * Draws the interface with OpenGL on top of what the current framebuffer holds. Init compiles one
 * shader program and creates the buffers and the atlas texture; until it succeeds, Draw does
 * nothing. Each Draw lets the painter fill the batch, uploads the atlas rows that changed, sends
 * the vertices and issues one draw call per batch command. The Impl keeps the atlas, painter,
 * batch and GL names together, and a GL context must be current for Init, Draw and destruction.
 */
#include "engine/render/UiRenderer.h"

#include "engine/render/GlApi.h"

#include <algorithm>
#include <cstddef>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/render/GlyphAtlas.h"
#include "engine/render/UiBatch.h"
#include "engine/render/UiPainter.h"
#include "engine/render/UiSprites.h"
#include "engine/ui/UiSystem.h"

namespace hh {

namespace {

// Init puts the version line in front, since it differs between desktop GL and GLES. With u_screen
// = (2 / width, -2 / height), pixel (0, 0) lands on clip (-1, 1) and (width, height) on (1, -1);
// the negative factor turns downward pixel rows into GL's upward y.
const char* kVertexBody = R"(
layout(location = 0) in vec2 a_pos;
layout(location = 1) in vec2 a_uv;
layout(location = 2) in vec2 a_local;
layout(location = 3) in vec4 a_shape;
layout(location = 4) in float a_fill;
layout(location = 5) in vec4 a_color;
uniform vec2 u_screen;   // pixels to clip space: (2 / width, -2 / height)
uniform vec2 u_uvScale;  // 1 / atlas size, or 1 for a render target
out vec2 v_uv;
out vec2 v_local;
out vec4 v_shape;
out float v_fill;
out vec4 v_color;
void main() {
    v_uv = a_uv * u_uvScale;
    v_local = a_local;
    v_shape = a_shape;
    v_fill = a_fill;
    v_color = a_color;
    gl_Position = vec4(a_pos.x * u_screen.x - 1.0, a_pos.y * u_screen.y + 1.0, 0.0, 1.0);
}
)";

// Shapes are measured in pixels (v_local), so a distance of one is one pixel
// and edges get one pixel of smoothing at any size.
const char* kFragmentBody = R"(
uniform sampler2D u_tex;
uniform int u_rgba;  // 1: a render target's colour (opaque); 0: atlas coverage
in vec2 v_uv;
in vec2 v_local;
in vec4 v_shape;  // half width, half height, corner radius, outline width
in float v_fill;
in vec4 v_color;
out vec4 o_color;
void main() {
    vec4 t = texture(u_tex, v_uv);
    vec4 c = v_color;
    if (u_rgba != 0) c.rgb *= t.rgb; else c.a *= t.r;
    if (v_shape.x > 0.0) {
        vec2 q = abs(v_local) - v_shape.xy + v_shape.z;
        float d = length(max(q, 0.0)) + min(max(q.x, q.y), 0.0) - v_shape.z;
        float cover = clamp(0.5 - d, 0.0, 1.0);
        if (v_shape.w > 0.0) cover *= clamp(d + v_shape.w + 0.5, 0.0, 1.0);
        c.a *= cover;
    }
    if (v_fill < 1.0) {
        float a = atan(v_local.x, -v_local.y);  // 0 at the top, growing clockwise on the screen
        if (a < 0.0) a += 6.28318531;
        if (a > v_fill * 6.28318531) c.a = 0.0;
    }
    o_color = c;
}
)";

// Returns 0 on failure, with the shader object already deleted and the compiler's log, cut to the
// buffer, in error if one was given.
GLuint Compile(GLenum type, const std::string& source, std::string* error) {
    GLuint s = glCreateShader(type);
    const char* src = source.c_str();
    glShaderSource(s, 1, &src, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[1024] = {};
        glGetShaderInfoLog(s, sizeof log, nullptr, log);
        if (error) *error = std::string("interface shader: ") + log;
        glDeleteShader(s);
        return 0;
    }
    return s;
}

}  // namespace

// The painter holds a reference to the atlas beside it, so an Impl must stay where it was built;
// copying or moving one would leave the painter tied to the old atlas.
struct UiRenderer::Impl {
    GlyphAtlas atlas;
    UiPainter painter{atlas};
    UiBatch batch;
    std::vector<uint32_t> indices;
    bool ready = false;
    bool warnedFull = false;
    GLuint program = 0;
    GLuint vao = 0;
    GLuint vbo = 0;
    GLuint ibo = 0;
    GLuint atlasTexture = 0;
    GLint uScreen = -1;
    GLint uUvScale = -1;
    GLint uRgba = -1;
    GLint uTex = -1;
    // Capacity of the vertex buffer, which can be larger than what the current frame uses.
    size_t vboBytes = 0;
    // Number of quads the index buffer already covers.
    size_t iboQuads = 0;

    bool Init(std::string* error);
    void Release();
    void UploadAtlas();
    void EnsureIndices(size_t quads);
};

// On failure it returns with whatever GL objects exist so far; UiRenderer::Init then calls
// Release. Missing fonts are logged but are not a failure, so shapes and sprites still draw.
bool UiRenderer::Impl::Init(std::string* error) {
    std::string fontError;
    if (!atlas.LoadDefaultFonts(&fontError)) Log::Error(fontError + " (interface text is not drawn)");
    AddBuiltinSprites(atlas);

    const bool desktop = GlIsDesktop();
    // GLES has no default float precision in fragment shaders, so its header must state one.
    const std::string header = desktop ? "#version 330 core\n" : "#version 300 es\nprecision highp float;\n";
    GLuint vs = Compile(GL_VERTEX_SHADER, header + kVertexBody, error);
    if (!vs) return false;
    GLuint fs = Compile(GL_FRAGMENT_SHADER, header + kFragmentBody, error);
    if (!fs) {
        glDeleteShader(vs);
        return false;
    }
    program = glCreateProgram();
    glAttachShader(program, vs);
    glAttachShader(program, fs);
    glLinkProgram(program);
    // Deleting attached shaders just marks them; GL frees them together with the program.
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = 0;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (!ok) {
        char log[1024] = {};
        glGetProgramInfoLog(program, sizeof log, nullptr, log);
        if (error) *error = std::string("interface shader: ") + log;
        return false;
    }
    uScreen = glGetUniformLocation(program, "u_screen");
    uUvScale = glGetUniformLocation(program, "u_uvScale");
    uRgba = glGetUniformLocation(program, "u_rgba");
    uTex = glGetUniformLocation(program, "u_tex");

    glGenVertexArrays(1, &vao);
    glGenBuffers(1, &vbo);
    glGenBuffers(1, &ibo);
    glBindVertexArray(vao);
    glBindBuffer(GL_ARRAY_BUFFER, vbo);
    // The index buffer binding is stored in the vertex array, so binding the array in Draw brings
    // it back. It must not be unbound while the array is bound.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo);
    const GLsizei stride = sizeof(UiVertex);
    auto attrib = [&](GLuint loc, GLint n, GLenum type, GLboolean norm, size_t offset) {
        glEnableVertexAttribArray(loc);
        glVertexAttribPointer(loc, n, type, norm, stride, reinterpret_cast<const void*>(offset));
    };
    attrib(0, 2, GL_FLOAT, GL_FALSE, offsetof(UiVertex, x));
    attrib(1, 2, GL_FLOAT, GL_FALSE, offsetof(UiVertex, u));
    attrib(2, 2, GL_FLOAT, GL_FALSE, offsetof(UiVertex, localX));
    // Reads halfW, halfH, radius and ring as one vec4, so these four floats must stay next to each
    // other and in this order in UiVertex.
    attrib(3, 4, GL_FLOAT, GL_FALSE, offsetof(UiVertex, halfW));
    attrib(4, 1, GL_FLOAT, GL_FALSE, offsetof(UiVertex, fill));
    // Normalised: a byte of 255 reaches the shader as 1.0.
    attrib(5, 4, GL_UNSIGNED_BYTE, GL_TRUE, offsetof(UiVertex, r));
    glBindVertexArray(0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);

    glGenTextures(1, &atlasTexture);
    glBindTexture(GL_TEXTURE_2D, atlasTexture);
    // The default minifying filter expects mipmaps; as none are uploaded, the texture would be
    // incomplete without this.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glBindTexture(GL_TEXTURE_2D, 0);

    if (GLenum e = glGetError(); e != GL_NO_ERROR) {
        if (error) *error = "interface renderer: GL error " + std::to_string(e) + " while setting up";
        return false;
    }
    return true;
}

// Skips names that are 0 and zeroes them afterwards, so it can follow an Init that stopped halfway
// and can run again from the destructor.
void UiRenderer::Impl::Release() {
    if (program) glDeleteProgram(program);
    if (vao) glDeleteVertexArrays(1, &vao);
    if (vbo) glDeleteBuffers(1, &vbo);
    if (ibo) glDeleteBuffers(1, &ibo);
    if (atlasTexture) glDeleteTextures(1, &atlasTexture);
    program = vao = vbo = ibo = atlasTexture = 0;
    ready = false;
}

// Sends whole rows from y0 up to but not including y1, or the full image after a resize, which
// needs new texture storage. Rows 10 to 14 of an atlas 1024 wide are 4 rows starting at byte
// 10240.
void UiRenderer::Impl::UploadAtlas() {
    const GlyphAtlas::Changes c = atlas.TakeChanges();
    if (!c.resized && c.y0 == c.y1) return;
    GLint alignment = 4;
    glGetIntegerv(GL_UNPACK_ALIGNMENT, &alignment);
    // Texels are one byte and rows are packed without padding. Under the default alignment of 4, a
    // width not divisible by 4 would shear the image. The caller's value is put back below.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glBindTexture(GL_TEXTURE_2D, atlasTexture);
    const uint8_t* pixels = atlas.Pixels().data();
    if (c.resized)
        glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, atlas.Width(), atlas.Height(), 0, GL_RED, GL_UNSIGNED_BYTE,
                     pixels);
    else
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, c.y0, atlas.Width(), c.y1 - c.y0, GL_RED, GL_UNSIGNED_BYTE,
                        pixels + static_cast<size_t>(c.y0) * atlas.Width());
    glPixelStorei(GL_UNPACK_ALIGNMENT, alignment);
}

// Grows by doubling from 256: 600 quads give room for 1024. The pattern depends on the quad's
// number alone, so the buffer is rewritten just when it grows. The renderer's vertex array must be
// bound, as glBufferData writes to the index buffer attached to it.
void UiRenderer::Impl::EnsureIndices(size_t quads) {
    if (quads <= iboQuads) return;
    size_t n = std::max<size_t>(256, iboQuads);
    while (n < quads) n *= 2;
    indices.resize(n * 6);
    for (size_t q = 0; q < n; ++q) {
        const uint32_t v = static_cast<uint32_t>(q * 4);
        // Two triangles sharing the diagonal between corners 0 and 2; quad 1 gets 4, 5, 6, 6, 7,
        // 4.
        const uint32_t quad[6] = {v, v + 1, v + 2, v + 2, v + 3, v};
        std::copy(quad, quad + 6, indices.begin() + static_cast<std::ptrdiff_t>(q * 6));
    }
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * sizeof(uint32_t)),
                 indices.data(), GL_STATIC_DRAW);
    iboQuads = n;
}

UiRenderer::UiRenderer() : impl_(std::make_unique<Impl>()) {}

UiRenderer::~UiRenderer() {
    impl_->Release();
}

// The reference stays valid as long as this renderer lives.
GlyphAtlas& UiRenderer::Atlas() {
    return impl_->atlas;
}

void UiRenderer::SetTouchAreaHint(float alpha) {
    // Takes effect at the next Draw, when the painter builds the batch again.
    impl_->painter.touchAreaHintAlpha = std::clamp(alpha, 0.0f, 1.0f);
}

// Calling it again after success does nothing and returns true. A failed attempt releases its
// objects, so it can be tried again, and is logged even when error is null.
bool UiRenderer::Init(std::string* error) {
    if (impl_->ready) return true;
    std::string why;
    if (!impl_->Init(&why)) {
        impl_->Release();
        if (error) *error = why;
        Log::Error(why);
        return false;
    }
    impl_->ready = true;
    return true;
}

void UiRenderer::Draw(Engine& engine, int width, int height, const TextureLookup& textures) {
    // Reset before the early returns, so a frame that draws nothing reports zeros.
    stats_ = Stats{};
    Impl& m = *impl_;
    if (!m.ready || width <= 0 || height <= 0) return;
    m.painter.Build(engine, textures, m.batch);
    if (m.atlas.Full()) {
        // This frame's text did not fit beside the glyphs of earlier frames: start the atlas over.
        m.atlas.ClearGlyphs();
        m.painter.Build(engine, textures, m.batch);
        if (m.atlas.Full() && !m.warnedFull) {
            m.warnedFull = true;
            Log::Warn("the interface's text does not fit in one glyph atlas; some letters are left out");
        }
    }
    // Runs after the last Build, because laying out text can add glyphs that this frame's quads
    // refer to.
    m.UploadAtlas();
    if (m.batch.QuadCount() == 0) return;

    const UiSystem* ui = UiSystem::Of(engine);
    // Vertices are in the layout's pixels, which need not match the viewport's. With a layout of
    // 1280 x 720 and a viewport of 2560 x 1440, x = 640 maps to clip 0, the middle, and everything
    // is drawn at twice the size.
    const float sw = ui ? static_cast<float>(ui->ScreenWidth()) : static_cast<float>(width);
    const float sh = ui ? static_cast<float>(ui->ScreenHeight()) : static_cast<float>(height);

    // These four switches are put back at the end. The viewport, blend function and blend equation
    // stay as set here, so later passes must set their own.
    const GLboolean depth = glIsEnabled(GL_DEPTH_TEST), cull = glIsEnabled(GL_CULL_FACE),
                    blend = glIsEnabled(GL_BLEND), scissor = glIsEnabled(GL_SCISSOR_TEST);
    glViewport(0, 0, width, height);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glDisable(GL_SCISSOR_TEST);
    glEnable(GL_BLEND);
    // Alpha has its own source factor so that an opaque target stays opaque: 0.5 drawn over 1
    // gives 0.5 + 0.5 = 1, where GL_SRC_ALPHA would give 0.25 + 0.5 = 0.75.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glBlendEquation(GL_FUNC_ADD);

    glUseProgram(m.program);
    glUniform2f(m.uScreen, 2.0f / sw, -2.0f / sh);
    glUniform1i(m.uTex, 0);
    glActiveTexture(GL_TEXTURE0);
    glBindVertexArray(m.vao);
    const auto vertices = m.batch.Vertices();
    const size_t bytes = vertices.size_bytes();
    glBindBuffer(GL_ARRAY_BUFFER, m.vbo);
    // At least doubles when it has to grow: a frame of 50000 bytes against a capacity of 48000
    // raises it to 96000.
    if (bytes > m.vboBytes) m.vboBytes = std::max(bytes, m.vboBytes * 2);
    // A fresh store each frame, so the driver need not wait for last frame's draws.
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(m.vboBytes), nullptr, GL_STREAM_DRAW);
    glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), vertices.data());
    m.EnsureIndices(m.batch.QuadCount());

    // Commands run in batch order, since with depth testing off later quads cover earlier ones.
    for (const UiDrawCommand& cmd : m.batch.Commands()) {
        const bool atlas = cmd.texture == UiBatch::kAtlas;
        glBindTexture(GL_TEXTURE_2D, atlas ? m.atlasTexture : cmd.texture);
        // The atlas's red channel scales the vertex alpha as coverage; a render target's colour
        // multiplies the vertex colour and its alpha is ignored.
        glUniform1i(m.uRgba, atlas ? 0 : 1);
        if (atlas)
            glUniform2f(m.uUvScale, 1.0f / static_cast<float>(m.atlas.Width()),
                        1.0f / static_cast<float>(m.atlas.Height()));
        else
            glUniform2f(m.uUvScale, 1.0f, 1.0f);
        // The last argument is a byte offset into the index buffer: firstQuad = 10 gives 10 * 6 *
        // 4 = 240. The indices already count from the start of the vertex buffer, so no base
        // vertex is needed.
        glDrawElements(
            GL_TRIANGLES, static_cast<GLsizei>(cmd.quadCount * 6), GL_UNSIGNED_INT,
            reinterpret_cast<const void*>(static_cast<size_t>(cmd.firstQuad) * 6 * sizeof(uint32_t)));
        ++stats_.drawCalls;
    }
    stats_.quads = static_cast<int>(m.batch.QuadCount());

    glBindVertexArray(0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindTexture(GL_TEXTURE_2D, 0);
    glUseProgram(0);
    if (depth) glEnable(GL_DEPTH_TEST);
    if (cull) glEnable(GL_CULL_FACE);
    if (scissor) glEnable(GL_SCISSOR_TEST);
    // Blending was switched on above, so it is the one switch that may need turning off.
    if (!blend) glDisable(GL_BLEND);
}

}  // namespace hh

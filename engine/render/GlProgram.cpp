/*
 * Turns a pair of shader sources into a linked GL program. Build drops any earlier program,
 * compiles both stages with the matching header in front, links them and reports the GL log on
 * failure. id_ is nonzero only while a program is held, so a failed Build leaves the object empty.
 */
#include "engine/render/GlProgram.h"

#include "engine/render/GlApi.h"

#include <vector>

namespace hh {

namespace {

// The version line must come before any other code, so sources must not carry their own. GL ES has
// no default precision for fragment floats or for sampler2DArray, hence the extra lines.
std::string Header(bool gles) {
    return gles ? "#version 300 es\nprecision highp float;\nprecision highp int;\nprecision highp "
                  "sampler2DArray;\n"
                : "#version 330 core\n";
}

unsigned Compile(GLenum kind, const std::string& source, std::string* error) {
    unsigned s = glCreateShader(kind);
    const char* text = source.c_str();
    glShaderSource(s, 1, &text, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        GLint len = 0;
        glGetShaderiv(s, GL_INFO_LOG_LENGTH, &len);
        // At least one zero byte, so the text is terminated even when the driver gives no log.
        std::vector<char> log(static_cast<size_t>(len > 1 ? len : 1), '\0');
        glGetShaderInfoLog(s, len, nullptr, log.data());
        if (error)
            *error = std::string(kind == GL_VERTEX_SHADER ? "vertex" : "fragment") + " shader: " + log.data();
        glDeleteShader(s);
        return 0;
    }
    return s;
}

}  // namespace

GlProgram::~GlProgram() {
    Release();
}

bool GlProgram::Build(bool gles, std::string_view vs, std::string_view fs, std::string* error) {
    Release();
    unsigned v = Compile(GL_VERTEX_SHADER, Header(gles) + std::string(vs), error);
    if (!v) return false;
    unsigned f = Compile(GL_FRAGMENT_SHADER, Header(gles) + std::string(fs), error);
    if (!f) {
        glDeleteShader(v);
        return false;
    }
    id_ = glCreateProgram();
    glAttachShader(id_, v);
    glAttachShader(id_, f);
    glLinkProgram(id_);
    // Attached shaders are only marked for deletion; GL frees them along with the program.
    glDeleteShader(v);
    glDeleteShader(f);
    GLint ok = 0;
    glGetProgramiv(id_, GL_LINK_STATUS, &ok);
    if (!ok) {
        GLint len = 0;
        glGetProgramiv(id_, GL_INFO_LOG_LENGTH, &len);
        std::vector<char> log(static_cast<size_t>(len > 1 ? len : 1), '\0');
        glGetProgramInfoLog(id_, len, nullptr, log.data());
        if (error) *error = std::string("link: ") + log.data();
        Release();
        return false;
    }
    return true;
}

void GlProgram::Use() const {
    glUseProgram(id_);
}

int GlProgram::Uniform(const char* name) const {
    return id_ ? glGetUniformLocation(id_, name) : -1;
}

void GlProgram::Release() {
    if (id_) glDeleteProgram(id_);
    id_ = 0;
}

}  // namespace hh

#pragma once
// A linked GL shader program. Sources are written once for both GL ES 3.0 and
// GL 3.3 core: Build puts the right #version line and precision in front.
#include <string>
#include <string_view>

namespace hh {

class GlProgram {
public:
    GlProgram() = default;
    ~GlProgram();
    GlProgram(const GlProgram&) = delete;
    GlProgram& operator=(const GlProgram&) = delete;

    /// Compiles and links; false with the compiler's log on failure.
    bool Build(bool gles, std::string_view vertexSource, std::string_view fragmentSource, std::string* error);
    void Use() const;
    /// A uniform's location, −1 when the program has none of that name (GL ignores −1).
    int Uniform(const char* name) const;
    void Release();
    unsigned Id() const { return id_; }

private:
    unsigned id_ = 0;
};

}  // namespace hh

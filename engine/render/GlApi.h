#pragma once
// The one place that says where the GL functions come from: libepoxy on the
// desktop (GL 3.3 core or GL ES 3.0, whichever context the window got), the
// browser's WebGL 2 (GL ES 3.0) on the web.
#if defined(__EMSCRIPTEN__)
#include <GLES3/gl3.h>
#else
#include <epoxy/gl.h>
#endif

namespace hh {
/// True in a desktop GL context, false in GL ES and WebGL.
inline bool GlIsDesktop() {
#if defined(__EMSCRIPTEN__)
    return false;
#else
    return epoxy_is_desktop_gl();
#endif
}
}  // namespace hh

/*
 * Builds a framebuffer from a colour texture and a depth renderbuffer, and rebuilds it when the
 * wanted size changes. Call Ensure before Bind: with no framebuffer made, Bind selects framebuffer
 * 0 with an empty viewport.
 */
#include "engine/render/GlRenderTarget.h"

#include "engine/render/GlApi.h"

namespace hh {

GlRenderTarget::~GlRenderTarget() {
    Release();
}

bool GlRenderTarget::Ensure(int width, int height, std::string* error) {
    // The size is the colour texture's own, so an unchanged size costs no GL call and keeps the
    // picture.
    if (fbo_ && width == Width() && height == Height()) return true;
    Release();
    color_.Allocate(width, height);
    glGenRenderbuffers(1, &depth_);
    glBindRenderbuffer(GL_RENDERBUFFER, depth_);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, width, height);
    glGenFramebuffers(1, &fbo_);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, color_.Id(), 0);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth_);
    GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
    // Building leaves the default framebuffer bound, so the caller must call Bind to draw here.
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    if (status != GL_FRAMEBUFFER_COMPLETE) {
        if (error)
            *error = "the driver refused a " + std::to_string(width) + "x" + std::to_string(height) +
                     " render target (status " + std::to_string(status) + ")";
        // Drops the half-built parts, so the next Ensure tries again.
        Release();
        return false;
    }
    return true;
}

void GlRenderTarget::Bind() const {
    glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
    glViewport(0, 0, Width(), Height());
}

void GlRenderTarget::Release() {
    if (fbo_) glDeleteFramebuffers(1, &fbo_);
    if (depth_) glDeleteRenderbuffers(1, &depth_);
    fbo_ = depth_ = 0;
    color_.Release();
}

}  // namespace hh

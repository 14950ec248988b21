/*
 * Owns one GL texture name and fills it as a tiled picture, an array of layers or an empty surface
 * to draw into. Each fill creates the name if needed, then records the target and size that Bind
 * and the accessors use. Fills leave the texture bound on whichever unit is active, so they can
 * displace another texture there.
 */
#include "engine/render/GlTexture.h"

#include "engine/render/GlApi.h"

#include <utility>

namespace hh {

GlTexture::~GlTexture() {
    Release();
}

// The source is zeroed so that its destructor deletes nothing.
GlTexture::GlTexture(GlTexture&& o) noexcept
    : id_(std::exchange(o.id_, 0)),
      target_(std::exchange(o.target_, 0)),
      width_(std::exchange(o.width_, 0)),
      height_(std::exchange(o.height_, 0)) {}

GlTexture& GlTexture::operator=(GlTexture&& o) noexcept {
    if (this != &o) {
        Release();
        id_ = std::exchange(o.id_, 0);
        target_ = std::exchange(o.target_, 0);
        width_ = std::exchange(o.width_, 0);
        height_ = std::exchange(o.height_, 0);
    }
    return *this;
}

void GlTexture::UploadArray(const std::vector<PixelImage>& layers) {
    if (layers.empty()) return;
    // GL fixes a name's target at its first bind, so a texture filled as 2D must be released
    // before it becomes an array, and the reverse.
    if (!id_) glGenTextures(1, &id_);
    target_ = GL_TEXTURE_2D_ARRAY;
    const int w = layers[0].width, h = layers[0].height;
    glBindTexture(GL_TEXTURE_2D_ARRAY, id_);
    // Rows are read without padding, whatever alignment earlier code left set.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    // Reserves all layers at the first one's size; the pixels follow layer by layer.
    glTexImage3D(GL_TEXTURE_2D_ARRAY, 0, GL_RGBA8, w, h, static_cast<GLsizei>(layers.size()), 0, GL_RGBA,
                 GL_UNSIGNED_BYTE, nullptr);
    // A layer of another size is skipped but keeps its index, so those after it do not shift.
    for (size_t i = 0; i < layers.size(); ++i)
        if (layers[i].width == w && layers[i].height == h)
            glTexSubImage3D(GL_TEXTURE_2D_ARRAY, 0, 0, 0, static_cast<GLint>(i), w, h, 1, GL_RGBA,
                            GL_UNSIGNED_BYTE, layers[i].rgba.data());
    // Built after the layers are in, because it derives the smaller levels from level 0.
    glGenerateMipmap(GL_TEXTURE_2D_ARRAY);
    glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_NEAREST);
    glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_WRAP_T, GL_REPEAT);
    width_ = w;
    height_ = h;
}

void GlTexture::UploadTiled(const PixelImage& image) {
    if (!id_) glGenTextures(1, &id_);
    target_ = GL_TEXTURE_2D;
    glBindTexture(GL_TEXTURE_2D, id_);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, image.width, image.height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 image.rgba.data());
    glGenerateMipmap(GL_TEXTURE_2D);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    width_ = image.width;
    height_ = image.height;
}

void GlTexture::Allocate(int width, int height) {
    if (!id_) glGenTextures(1, &id_);
    target_ = GL_TEXTURE_2D;
    glBindTexture(GL_TEXTURE_2D, id_);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    // The default minifying filter expects mipmaps; with only level 0 here, sampling would count
    // the texture as incomplete.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    width_ = width;
    height_ = height;
}

void GlTexture::Bind(int unit) const {
    glActiveTexture(static_cast<GLenum>(GL_TEXTURE0 + unit));
    // Before any fill target_ is 0, which is no valid target, so this unbinds the unit's 2D
    // texture instead.
    glBindTexture(target_ ? target_ : GL_TEXTURE_2D, id_);
}

void GlTexture::Release() {
    if (id_) glDeleteTextures(1, &id_);
    id_ = 0;
    target_ = 0;
    width_ = height_ = 0;
}

}  // namespace hh

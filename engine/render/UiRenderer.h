#pragma once
// Draws the interface over the 3D view with OpenGL ES 3.0 / GL 3.3 core:
// every shown canvas in sort order, its widgets in hierarchy order (later
// siblings on top), then the overlay's labels on top of everything (what each
// widget looks like: UiPainter.h). One shader, one dynamic vertex buffer and
// one 8-bit atlas (glyphs, a white block, sprites; GlyphAtlas.h): a whole
// interface is one draw call, plus two for each Image showing a render target
// between other widgets.
//
// Coordinates are the UiSystem's screen pixels, mapped onto the viewport
// (0, 0, width, height) of the framebuffer bound when Draw is called; the
// platform keeps the UiSystem's screen size equal to the drawable size so one
// pixel is one pixel. Sizes on the phone we design for: UiMetrics.h.
//
// Draw sets the state it needs (blending on, depth test, culling and scissor
// off) and puts those four back as it found them; it leaves no program, vertex
// array or texture bound. Create, Init, Draw and destroy it with the GL
// context current.
#include <memory>
#include <string>
#include <string_view>

#include "engine/render/TextureLookup.h"

namespace hh {

class Engine;
class GlyphAtlas;

class UiRenderer {
public:
    UiRenderer();
    ~UiRenderer();
    UiRenderer(const UiRenderer&) = delete;
    UiRenderer& operator=(const UiRenderer&) = delete;

    /// Once, after the GL context exists: shaders, buffers, the atlas texture,
    /// the fonts. False with a message when GL refuses (Draw then draws
    /// nothing); missing fonts are only logged (text then draws nothing).
    bool Init(std::string* error);
    /// After the 3D cameras, every frame. `textures` names render targets for
    /// Images that show one (may be empty: they draw nothing).
    void Draw(Engine& engine, int width, int height, const TextureLookup& textures);

    struct Stats {
        int drawCalls = 0;
        int quads = 0;
    };
    /// Of the last Draw.
    const Stats& LastStats() const { return stats_; }

    /// The glyphs and sprites (tests, tools).
    GlyphAtlas& Atlas();
    /// 0 (the default): the look area is invisible; up to 1: a white hint of that opacity.
    void SetTouchAreaHint(float alpha);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
    Stats stats_;
};

}  // namespace hh

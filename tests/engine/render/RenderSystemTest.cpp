// Frames drawn by the real renderer in a real (offscreen) window, checked by
// probing pixels where known points project: where things land, how lights,
// fog, the highlight and render targets change them.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "engine/physics/PhysicsSystem.h"
#include "engine/platform/AutomationOps.h"
#include "engine/render/Light.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderFixture.h"

namespace hh::test {
namespace {

// A camera at (0, 1, 0) looking along +z, a lamp beside it, a red box ahead
// and to the right, on a dark blue background.
std::string LitScene(const std::string& settings = R"({"render": {"ambient": [0.02, 0.02, 0.02]}})",
                     const std::string& extra = "") {
    // The settings text is a complete JSON object. The extra text is pasted straight after the
    // last object of the array, so it must start with a comma; left empty, it keeps the JSON
    // valid.
    return R"({"settings": )" + settings + R"(, "objects": [
      {"name": "Eye", "tag": "MainCamera", "position": [0, 1, 0],
       "components": [{"type": "Camera", "fieldOfView": 60, "clearColor": [0, 0, 0.25, 1]}]},
      {"name": "Lamp", "position": [0.5, 2.5, 3], "components": [{"type": "Light", "range": 12, "intensity": 2}]},
      {"name": "RedBox", "position": [1.5, 1, 6],
       "components": [{"type": "MeshRenderer", "color": [1, 0, 0, 1]}]})" +
           extra + "]}";
}

bool IsRed(Color c) {
    // The other channels are measured against red, so the test holds at different brightnesses:
    // (0.5, 0.1, 0.1) passes because 0.1 is below 0.125, while grey or white fails however bright
    // it is.
    return c.r > 0.3f && c.g < 0.25f * c.r && c.b < 0.25f * c.r;
}
bool IsClearBlue(Color c) {
    // The scene clears to a blue of 0.25, yet the pixel is expected between 0.45 and 0.6: sRGB
    // encoding turns 0.25 into about 0.54.
    return c.r < 0.05f && c.g < 0.05f && c.b > 0.45f && c.b < 0.6f;
}

class RenderSystemTest : public RenderFixture {
protected:
    void SetUp() override {
        // Must come first, as it creates the RenderSystem. A skip inside it returns only from the
        // base function, so the lines below still run; the pointer is already set by then, because
        // the base adds the system before it tries to open the window.
        RenderFixture::SetUp();
        // A matte white default, so a tinted box shows its tint and no white highlight.
        Material matte;
        matte.name = "default";
        matte.color = Color(1.0f);
        matte.specular = 0.0f;
        if (render) render->Materials().Set(matte);
    }
    // Looks the camera up on each call and dereferences it unchecked, so a scene with an "Eye" has
    // to be loaded first.
    Camera& Eye() { return *te->FindByName("Eye")->GetComponent<Camera>(); }
};

TEST_F(RenderSystemTest, TheRedBoxIsDrawnWhereItsCentreProjectsAndNowhereElse) {
    Load(LitScene());
    PixelImage img = Frame();
    ASSERT_EQ(img.width, kWidth);
    ASSERT_EQ(img.height, kHeight);
    Color box = Probe(img, Eye(), {1.5f, 1.0f, 6.0f});
    EXPECT_TRUE(IsRed(box)) << box.r << " " << box.g << " " << box.b;
    // The object's right is the picture's right: the mirror image of the box is background.
    Vec3 p = Eye().WorldToScreenPoint({1.5f, 1.0f, 6.0f}, kWidth, kHeight);
    EXPECT_GT(p.x, kWidth / 2.0f);
    EXPECT_TRUE(IsClearBlue(Probe(img, Eye(), {-1.5f, 1.0f, 6.0f})));
    EXPECT_TRUE(IsClearBlue(img.At(2, 2)));
    // Just past the box's right edge (its right side faces away) is background: it has its size.
    EXPECT_TRUE(IsRed(Probe(img, Eye(), {1.9f, 1.0f, 5.5f})));
    // The box is 1 m wide around (1.5, 1, 6), so its front face at z = 5.5 spans x 1 to 2 and y
    // 0.5 to 1.5. Probes at x = 1.9 and y = 1.4 fall inside, those at 2.1 and 1.6 outside.
    EXPECT_TRUE(IsClearBlue(Probe(img, Eye(), {2.1f, 1.0f, 5.5f})));
    EXPECT_TRUE(IsRed(Probe(img, Eye(), {1.5f, 1.4f, 5.5f})));
    EXPECT_TRUE(IsClearBlue(Probe(img, Eye(), {1.5f, 1.6f, 5.5f})));
}

TEST_F(RenderSystemTest, ThePointLightLightsTheBoxAndAmbientAloneLeavesItDark) {
    Load(LitScene());
    Color lit = Probe(Frame(), Eye(), {1.5f, 1.0f, 6.0f});
    te->FindByName("Lamp")->SetActive(false);
    Color dark = Probe(Frame(), Eye(), {1.5f, 1.0f, 6.0f});
    EXPECT_GT(lit.r, 0.5f);
    // Ambient light of 0.02 on pure red encodes to about 0.15 on screen, so the limit leaves room
    // while still ruling out any real light.
    EXPECT_LT(dark.r, 0.25f);
    EXPECT_EQ(render->Stats().pointLights, 0);
}

TEST_F(RenderSystemTest, TheTorchLightsWhatItPointsAtAndNotWhatIsBesideIt) {
    // Two boxes, one ahead and one well to the side; only a narrow spot light on the camera.
    Load(LitScene(R"({"render": {"ambient": [0, 0, 0]}})", R"(,
      {"name": "Side", "position": [-4, 1, 6], "components": [{"type": "MeshRenderer", "color": [1, 0, 0, 1]}]},
      {"name": "Ahead", "position": [0, 1, 6], "components": [{"type": "MeshRenderer", "color": [1, 0, 0, 1]}]})"));
    // With the lamp off and ambient at zero, whatever is visible on a box comes from the torch.
    te->FindByName("Lamp")->SetActive(false);
    // The torch is a child of the camera and gets no position or rotation of its own, so it shines
    // from the eye along +z. The side box's probe lies about 36 degrees off that axis, outside a
    // cone of 20 whether that is read as the full or the half angle.
    SceneObject* torch = te->CreateObject("Torch", te->FindByName("Eye"));
    auto* spot = torch->AddComponent<Light>();
    spot->kind = LightType::Spot;
    spot->spotAngle = 20.0f;
    spot->range = 15.0f;
    spot->intensity = 3.0f;
    PixelImage img = Frame();
    EXPECT_EQ(render->Stats().spotLights, 1);
    EXPECT_TRUE(IsRed(Probe(img, Eye(), {0.0f, 1.0f, 5.5f})));
    EXPECT_LT(Probe(img, Eye(), {-4.0f, 1.0f, 5.5f}).r, 0.05f);
}

TEST_F(RenderSystemTest, LinearFogHidesWhatLiesPastItsEnd) {
    Load(LitScene(
        R"({"render": {"ambient": [0.02, 0.02, 0.02], "fog": {"color": [0, 1, 0], "start": 1, "end": 4}}})"));
    // The probe is on the box's front face, 5.5 m ahead and past the fog's end at 4, so the pixel
    // should be the pure green fog colour with no red left.
    Color box = Probe(Frame(), Eye(), {1.5f, 1.0f, 5.5f});
    EXPECT_LT(box.r, 0.05f);
    EXPECT_GT(box.g, 0.95f);
}

TEST_F(RenderSystemTest, ACameraWithATargetTextureDrawsIntoItAndLeavesTheScreenToTheMainCamera) {
    Load(LitScene(R"({"render": {"ambient": [0.02, 0.02, 0.02]}})", R"(,
      {"name": "MapCam", "position": [1.5, 10, 6], "rotation": [90, 0, 0],
       "components": [{"type": "Camera", "targetTexture": "minimap", "targetWidth": 64, "targetHeight": 48,
                       "orthographic": true, "orthoSize": 2, "unlit": true, "clearColor": [0, 1, 0, 1]}]})"));
    // The target has no texture before its camera has drawn for the first time. Code that uses the
    // name must cope with 0 until then, just as for a name no camera owns.
    EXPECT_EQ(render->TargetTexture("minimap"), 0u);
    PixelImage screen = Frame();
    EXPECT_NE(render->TargetTexture("minimap"), 0u);
    EXPECT_EQ(render->TargetTexture("nothing"), 0u);
    EXPECT_EQ(render->ScreenCamera(), &Eye());
    EXPECT_TRUE(IsRed(Probe(screen, Eye(), {1.5f, 1.0f, 6.0f})));

    PixelImage map;
    std::string err;
    ASSERT_TRUE(render->ReadTarget("minimap", map, &err)) << err;
    ASSERT_EQ(map.width, 64);
    ASSERT_EQ(map.height, 48);
    // MapCam looks straight down from above the box's centre at x = 1.5, z = 6, so the middle
    // pixel of the 64 by 48 picture is the box and the corner is the green clear colour.
    Color centre = map.At(32, 24);
    Color corner = map.At(1, 1);
    // Unlit: the box's own colour (the default grey's 0.7 under a red tint), seen from above.
    EXPECT_TRUE(IsRed(centre)) << centre.r << " " << centre.g << " " << centre.b;
    EXPECT_GT(corner.g, 0.95f);
    EXPECT_LT(corner.r, 0.05f);
    // Reading an unknown target must return false, not an empty picture.
    EXPECT_FALSE(render->ReadTarget("nothing", map, &err));
}

TEST_F(RenderSystemTest, AnActiveScreenCameraOfHigherDepthReplacesTheMainOne) {
    Load(LitScene(R"({"render": {}})", R"(,
      {"name": "Hide", "active": false, "position": [0, 1, 0], "rotation": [0, 180, 0],
       "components": [{"type": "Camera", "depth": 1, "clearColor": [1, 1, 0, 1]}]})"));
    EXPECT_TRUE(IsRed(Probe(Frame(), Eye(), {1.5f, 1.0f, 6.0f})));
    // The second argument lets FindByName return inactive objects, which is what "Hide" still is
    // here. Once it is active, the plain call finds it.
    te->FindByName("Hide", true)->SetActive(true);
    PixelImage img = Frame();
    EXPECT_EQ(render->ScreenCamera(), te->FindByName("Hide")->GetComponent<Camera>());
    // Which camera fills the screen and which is the main one are separate questions: the greater
    // depth wins the screen, while Main stays with the camera tagged MainCamera.
    EXPECT_EQ(Camera::Main(*te), &Eye());
    // Eye serves only to pick the pixel where the box was. The picture comes from the other
    // camera, which is turned 180 degrees away from the box, so its yellow clear colour is
    // expected there.
    Color c = Probe(img, Eye(), {1.5f, 1.0f, 6.0f});
    EXPECT_GT(c.r, 0.95f);
    EXPECT_GT(c.g, 0.95f);
    te->FindByName("Hide")->SetActive(false);
    EXPECT_TRUE(IsRed(Probe(Frame(), Eye(), {1.5f, 1.0f, 6.0f})));
}

TEST_F(RenderSystemTest, StaticRenderersAreMergedIntoFewerDrawCallsThanRenderers) {
    // 48 static boxes in two materials along a 6 m row across the view, and the red box.
    std::string boxes;
    for (int i = 0; i < 48; ++i) {
        // Centres run from -3 to 2.875 in steps of 0.125. The boxes are 0.1 wide, so neighbours
        // never touch, and the one with i = 24 lands exactly on x = 0, the border between two
        // cells.
        float x = -3.0f + 0.125f * static_cast<float>(i);
        boxes +=
            R"(, {"name": "B)" + std::to_string(i) + R"(", "position": [)" + std::to_string(x) +
            R"(, 0.5, 5], "components": [{"type": "MeshRenderer", "isStatic": true, "size": [0.1, 0.1, 0.1],
                    "material": ")" +
            (i % 2 ? "a" : "b") + R"("}]})";
    }
    render->Materials().Set(Material{"a", Color(0.8f, 0.1f, 0.1f, 1.0f)});
    render->Materials().Set(Material{"b", Color(0.1f, 0.1f, 0.8f, 1.0f)});
    Load(LitScene(R"({"render": {"batchCell": 4}})", boxes));
    Frame();
    // The triangle count below works out like this: 47 whole boxes of 12 make 564, and the cut one
    // adds two halves of 10, since each lacks the face at the cut, for 584. These are drawn twice,
    // in the depth pass and when shaded, giving 1168, and the red box adds 12 for 1180.
    const RenderStats& s = render->Stats();
    EXPECT_EQ(s.mergedRenderers, 48);
    // Two 4 m cells (x -4..0 and 0..4), each one mesh whatever its materials: two merged meshes, not 48.
    EXPECT_EQ(s.mergedChunks, 2);
    EXPECT_EQ(s.singlesDrawn, 1);  // the red box
    // One depth pass over all merged geometry, each merged mesh shaded, single renderers once.
    EXPECT_EQ(s.drawCalls, 1 + s.chunksDrawn + s.singlesDrawn);
    // The box at x = 0 straddles the cells' border: it is cut in two, each half open at the cut.
    EXPECT_EQ(s.triangles, 2 * (47 * 12 + 2 * 10) + 12);
    // Both materials keep their colours inside one mesh.
    PixelImage img = Frame();
    // The index picks the material: 21 is odd and so "a", 22 is even and so "b". The probes lie on
    // the boxes' front faces at z = 4.95.
    Color a = Probe(img, Eye(), {-3.0f + 0.125f * 21, 0.5f, 4.95f}),
          b = Probe(img, Eye(), {-3.0f + 0.125f * 22, 0.5f, 4.95f});
    EXPECT_GT(a.r, a.b) << "material a is red";
    EXPECT_GT(b.b, b.r) << "material b is blue";

    // Looking away culls the chunks instead of drawing them.
    te->FindByName("Eye")->SetLocalRotation(FromEulerDegrees({0.0f, 180.0f, 0.0f}));
    // The merged meshes must survive being out of view: they count as culled, not gone. Zero draw
    // calls also means that the depth pass and the red box are skipped.
    Frame();
    EXPECT_EQ(render->Stats().chunksDrawn, 0);
    EXPECT_EQ(render->Stats().chunksCulled, s.mergedChunks);
    EXPECT_EQ(render->Stats().drawCalls, 0);
}

TEST_F(RenderSystemTest, AHiddenStaticRendererLeavesItsMergedMeshAndComesBack) {
    Load(LitScene(R"({"render": {"ambient": [0.02, 0.02, 0.02]}})", R"(,
      {"name": "Crate", "position": [-1.5, 1, 6], "components": [{"type": "MeshRenderer", "isStatic": true, "color": [1, 0, 0, 1]}]})"));
    Vec3 crate{-1.5f, 1.0f, 6.0f};
    EXPECT_TRUE(IsRed(Probe(Frame(), Eye(), crate)));
    EXPECT_EQ(render->Stats().mergedRenderers, 1);
    te->FindByName("Crate")->SetActive(false);
    // The pixel shows that the geometry has really left the merged mesh, and the count below that
    // the bookkeeping followed. Checking just one could miss a stale mesh or a stale number.
    EXPECT_TRUE(IsClearBlue(Probe(Frame(), Eye(), crate)));
    EXPECT_EQ(render->Stats().mergedRenderers, 0);
    te->FindByName("Crate", true)->SetActive(true);
    EXPECT_TRUE(IsRed(Probe(Frame(), Eye(), crate)));
}

TEST_F(RenderSystemTest, AMovingChildIsDrawnWhereItsParentCarriesIt) {
    // A door leaf on a hinge: the renderer sits on a child offset from the pivot.
    Load(LitScene(R"({"render": {"ambient": [0.02, 0.02, 0.02]}})", R"(,
      {"name": "Hinge", "position": [-1, 1, 6], "children": [
        {"name": "Leaf", "position": [0.5, 0, 0], "components": [{"type": "MeshRenderer", "size": [1, 1, 0.1], "color": [1, 0, 0, 1]}]}]})"));
    Vec3 closed{-0.5f, 1.0f, 5.9f};  // the leaf's middle while shut
    Vec3 open{-1.0f, 1.0f, 5.4f};    // where it swings to (toward the camera)
    PixelImage shut = Frame();
    EXPECT_TRUE(IsRed(Probe(shut, Eye(), closed)));
    // Moved 0.3 m further left so that it clears the shut leaf, which reaches only to x = -1.
    EXPECT_TRUE(IsClearBlue(Probe(shut, Eye(), open + Vec3(-0.3f, 0, 0))));
    // A turn of 90 degrees about y carries the leaf's offset from +x to -z: its centre goes from
    // (-0.5, 1, 6) to (-1, 1, 5.5). Only the parent is turned, so the leaf must pick up the change
    // through the hierarchy.
    te->FindByName("Hinge")->SetLocalRotation(FromEulerDegrees({0.0f, 90.0f, 0.0f}));
    PixelImage swung = Frame();
    EXPECT_TRUE(IsClearBlue(Probe(swung, Eye(), closed + Vec3(0.3f, 0, 0))));
    EXPECT_TRUE(IsRed(Probe(swung, Eye(), {-1.0f, 1.0f, 5.6f})));
}

TEST_F(RenderSystemTest, TheHighlightBrightensTheTargetedObjectOnly) {
    Load(LitScene(R"({"render": {"ambient": [0.02, 0.02, 0.02]}})", R"(,
      {"name": "Other", "position": [-1.5, 1, 6], "components": [{"type": "MeshRenderer", "isStatic": true, "color": [1, 0, 0, 1]}]})"));
    // With only faint ambient light left the boxes are nearly black, so the added glow is easy to
    // measure.
    te->FindByName("Lamp")->SetActive(false);
    Vec3 box{1.5f, 1.0f, 5.5f}, other{-1.5f, 1.0f, 5.5f};
    PixelImage before = Frame();
    render->SetHighlight(te->FindByName("RedBox"));
    PixelImage lit = Frame();
    Color b0 = Probe(before, Eye(), box), b1 = Probe(lit, Eye(), box);
    EXPECT_GT(b1.g + b1.r + b1.b, b0.g + b0.r + b0.b + 0.3f);
    // Exact equality is intended: the scene has not changed, so any difference on the other box or
    // the background would be highlight spilling over.
    EXPECT_EQ(Probe(before, Eye(), other), Probe(lit, Eye(), other));
    EXPECT_EQ(before.At(2, 2), lit.At(2, 2));
    // A static renderer glows too, though it is drawn merged.
    render->SetHighlight(te->FindByName("Other"));
    // The earlier picture still serves as the reference for this box, because nothing was
    // highlighted when it was taken.
    Color o1 = Probe(Frame(), Eye(), other), o0 = Probe(before, Eye(), other);
    EXPECT_GT(o1.g + o1.r + o1.b, o0.g + o0.r + o0.b + 0.3f);
    render->SetHighlight(nullptr);
    // Clearing the highlight must bring back the very same pixel, leaving no trace on the object.
    EXPECT_EQ(Probe(Frame(), Eye(), box), b0);
}

TEST_F(RenderSystemTest, TheScreenshotOpWritesAPngThatReadsBackAsTheFrame) {
    Load(LitScene());
    PixelImage frame = Frame();
    AutomationOps ops;
    RegisterEngineAutomation(*te, ops);
    TempDir dir;
    // The "shots" folder does not exist in the fresh temporary directory, so the operation has to
    // create it before writing.
    std::filesystem::path file = dir.Path() / "shots" / "x.png";
    Json reply = ops.Handle(*te, Json{{"op", "screenshot"}, {"file", file.string()}});
    ASSERT_EQ(reply["ok"], true) << reply.dump();
    EXPECT_EQ(reply["width"], kWidth);
    PixelImage back;
    std::string err;
    ASSERT_TRUE(PixelImage::ReadFile(file, back, &err)) << err;
    ASSERT_EQ(back.width, kWidth);
    ASSERT_EQ(back.height, kHeight);
    // PNG is lossless and no frame is run in between, so the file must match the captured frame
    // byte for byte.
    EXPECT_EQ(back.rgba, frame.rgba);
    EXPECT_TRUE(IsRed(Probe(back, Eye(), {1.5f, 1.0f, 6.0f})));

    EXPECT_EQ(ops.Handle(*te, Json{{"op", "screenshot"}})["ok"], false);
    // No folder can be created under /proc, so the write fails; the reply must then name the file
    // instead of claiming success.
    Json bad = ops.Handle(*te, Json{{"op", "screenshot"}, {"file", "/proc/nope/x.png"}});
    EXPECT_EQ(bad["ok"], false);
    EXPECT_NE(bad["error"].get<std::string>().find("x.png"), std::string::npos);
}

TEST_F(RenderSystemTest, ALongStaticWallIsCutAtCellBordersAndDrawnWhole) {
    // A 10 m wall (x -5..5) over four 4 m cells (borders at -4, 0 and 4), 9 m ahead.
    Load(LitScene(R"({"render": {"ambient": [0.02, 0.02, 0.02], "batchCell": 4}})", R"(,
      {"name": "Wall", "position": [0, 1, 9], "components": [{"type": "MeshRenderer", "isStatic": true, "size": [10, 2, 0.2], "color": [1, 0, 0, 1]}]})"));
    // The red box stands in front of the wall and has the same colour. With it gone, red in the
    // picture can only be the wall.
    te->FindByName("RedBox")->SetActive(false);
    PixelImage img = Frame();
    EXPECT_EQ(render->Stats().mergedRenderers, 1);
    EXPECT_EQ(render->Stats().mergedChunks, 4);
    // The probes come in pairs on either side of the borders at -4, 0 and 4, where a badly cut
    // wall would show a gap or lose a piece.
    for (float x : {-4.5f, -3.5f, -0.1f, 0.1f, 3.9f, 4.1f})
        EXPECT_TRUE(IsRed(Probe(img, Eye(), {x, 1.0f, 8.9f}))) << x;
    EXPECT_TRUE(IsClearBlue(Probe(img, Eye(), {0.0f, 2.3f, 8.9f})));
    EXPECT_TRUE(IsClearBlue(Probe(img, Eye(), {5.3f, 1.0f, 8.9f})));
}

TEST_F(RenderSystemTest, EachDrawIsLitOnlyByTheLightsThatReachIt) {
    // Two static boxes 6 m apart, merged into different cells, and one short-range lamp.
    Load(LitScene(R"({"render": {"ambient": [0, 0, 0]}})", R"(,
      {"name": "Left", "position": [-3, 1, 6], "components": [{"type": "MeshRenderer", "isStatic": true, "color": [1, 0, 0, 1]}]},
      {"name": "Right", "position": [3, 1, 6], "components": [{"type": "MeshRenderer", "isStatic": true, "color": [1, 0, 0, 1]}]})"));
    te->FindByName("RedBox")->SetActive(false);
    SceneObject* lamp = te->FindByName("Lamp");
    lamp->GetComponent<Light>()->range = 2.5f;
    Vec3 left{-3.0f, 1.0f, 5.5f}, right{3.0f, 1.0f, 5.5f};
    // The lamp is 1.5 m from the left box's front face, inside its range of 2.5, and more than 6 m
    // from the probe on the right box. With no ambient light the right one must stay black.
    lamp->SetPosition({-3.0f, 1.0f, 4.0f});
    PixelImage a = Frame();
    EXPECT_TRUE(IsRed(Probe(a, Eye(), left)));
    EXPECT_LT(Probe(a, Eye(), right).r, 0.02f);
    // Only the lamp moves; the static boxes stay as they are. The result must swap sides, so the
    // choice of lights for a merged mesh cannot be fixed when it is built.
    lamp->SetPosition({3.0f, 1.0f, 4.0f});
    PixelImage b = Frame();
    EXPECT_LT(Probe(b, Eye(), left).r, 0.02f);
    EXPECT_TRUE(IsRed(Probe(b, Eye(), right)));
}

TEST_F(RenderSystemTest, ALowerRenderScaleStillFillsTheScreen) {
    Load(LitScene());
    PixelImage full = Frame();
    render->SetRenderScale(0.5f);
    EXPECT_FLOAT_EQ(render->RenderScale(), 0.5f);
    PixelImage half = Frame();
    ASSERT_EQ(half.width, kWidth);
    ASSERT_EQ(half.height, kHeight);
    EXPECT_TRUE(IsRed(Probe(half, Eye(), {1.5f, 1.0f, 5.5f})));
    // The far corners matter at half scale: a picture of 160 by 120 that was not stretched over
    // the 320 by 240 screen would leave one of them undrawn.
    EXPECT_TRUE(IsClearBlue(half.At(kWidth - 3, kHeight - 3)));
    EXPECT_TRUE(IsClearBlue(half.At(2, 2)));
    EXPECT_NE(half.rgba, full.rgba);  // coarser edges
    render->SetRenderScale(0.01f);
    // A scale below the minimum is raised to it, not refused.
    EXPECT_FLOAT_EQ(render->RenderScale(), RenderSystem::kMinRenderScale);
}

class DebugDrawTest : public RenderFixture {
protected:
    // The base SetUp calls this hook before it adds the RenderSystem, which keeps physics ahead of
    // drawing.
    void extraSystems() override { te->AddSystem(std::make_unique<PhysicsSystem>(*te)); }
};

TEST_F(DebugDrawTest, CollidersAreDrawnAsLinesOverTheSceneWhenAskedFor) {
    Load(LitScene(R"({"render": {}})", R"(,
      {"name": "Wall", "position": [-1.5, 1, 6], "components": [{"type": "BoxCollider", "size": [1, 1, 1]}]})"));
    PixelImage plain = Frame();
    // Copied out as a number, since the next frame brings new statistics.
    int calls = render->Stats().drawCalls;
    render->SetDebugDraw(true);
    PixelImage debug = Frame();
    // The wall has a collider but no renderer, so the plain picture does not show it. All the
    // debug lines together may cost just one more draw call.
    EXPECT_EQ(render->Stats().drawCalls, calls + 1);
    Camera& eye = *te->FindByName("Eye")->GetComponent<Camera>();
    // The collider's top front edge, where nothing else is drawn.
    int changed = 0;
    // Samples the edge at y = 1.5, z = 5.5 about nine times. A thin line can miss the pixel a
    // probe rounds to, so five changed samples are enough.
    for (float x = -1.9f; x <= -1.1f; x += 0.1f)
        if (!(Probe(plain, eye, {x, 1.5f, 5.5f}) == Probe(debug, eye, {x, 1.5f, 5.5f}))) ++changed;
    EXPECT_GE(changed, 5);
}

TEST(RenderHeadlessTest, ScreenshotsAreRefusedClearlyWithoutAWindow) {
    TestEngine te;
    RegisterEngineTypes(te->Types());
    AutomationOps ops;
    RegisterEngineAutomation(*te, ops);
    Json reply = ops.Handle(*te, Json{{"op", "screenshot"}, {"file", "x.png"}});
    // No window is opened and no RenderSystem added here, so the operation has nothing to capture;
    // it must answer with an error that says so.
    EXPECT_EQ(reply["ok"], false);
    EXPECT_NE(reply["error"].get<std::string>().find("headless"), std::string::npos);
}

TEST(RenderHeadlessTest, ScenesWithDrawingComponentsLoadWithoutGraphics) {
    TestEngine te;
    RegisterEngineTypes(te->Types());
    te.LoadText("s", LitScene(R"({"render": {}})", R"(,
      {"name": "Torch", "components": [{"type": "Light", "kind": "spot", "spotAngle": 30, "range": 9}]})"));
    auto* torch = te->FindByName("Torch")->GetComponent<Light>();
    ASSERT_NE(torch, nullptr);
    EXPECT_EQ(torch->kind, LightType::Spot);
    EXPECT_FLOAT_EQ(torch->spotAngle, 30.0f);
    auto* cam = te->FindByName("Eye")->GetComponent<Camera>();
    ASSERT_NE(cam, nullptr);
    EXPECT_EQ(Camera::Main(*te), cam);
    auto* box = te->FindByName("RedBox")->GetComponent<MeshRenderer>();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->color, Color(1, 0, 0, 1));
    // Runs frames with drawing components in the scene and no renderer, as a process without
    // graphics would.
    te.Frames(3);

    te->Scenes().AddSceneText(
        "bad",
        R"({"objects": [{"name": "X", "components": [{"type": "MeshRenderer", "primitive": "teapot"}]}]})");
    std::string err;
    EXPECT_FALSE(te->LoadSceneNow("bad", &err));
    // The message must name the faulty field and also list accepted values, for which "cylinder"
    // stands as the sample.
    EXPECT_NE(err.find("primitive"), std::string::npos) << err;
    EXPECT_NE(err.find("cylinder"), std::string::npos) << err;
}

}  // namespace
}  // namespace hh::test

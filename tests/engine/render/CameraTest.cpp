/*
 * Checks camera maths and camera selection without drawing anything. The fixture builds an engine
 * and adds cameras to it, and the tests then project world points to pixels, cull shapes against a
 * frustum made from the camera's own matrices, or ask for the main camera. Settings changed on a
 * live camera must show in the next query.
 */
#include "engine/render/Camera.h"

#include <gtest/gtest.h>

#include "engine/platform/EngineSetup.h"
#include "engine/render/Frustum.h"
#include "support/TestEngine.h"

namespace hh {
namespace {

class CameraTest : public ::testing::Test {
protected:
    CameraTest() { RegisterEngineTypes(te->Types()); }
    Camera* MakeCamera(const char* name, Vec3 pos, Vec3 euler, const char* tag = "Untagged") {
        SceneObject* o = te->CreateObject(name);
        o->SetTag(tag);
        o->SetPosition(pos);
        o->SetRotation(FromEulerDegrees(euler));
        return o->AddComponent<Camera>();
    }
    // GoogleTest builds a new fixture for each test, so no camera carries over; the first null
    // check on Camera::Main relies on that.
    test::TestEngine te;
};

TEST_F(CameraTest, PointsLandOnThePictureAsTheCameraSeesThem) {
    Camera* c = MakeCamera("C", {0, 1, 0}, {0, 0, 0});
    Vec3 ahead = c->WorldToScreenPoint({0, 1, 5}, 320, 240);
    EXPECT_NEAR(ahead.x, 160.0f, 1e-3f);
    EXPECT_NEAR(ahead.y, 120.0f, 1e-3f);
    EXPECT_NEAR(ahead.z, 5.0f, 1e-4f);
    // The object's right is the picture's right, its up the picture's top.
    EXPECT_GT(c->WorldToScreenPoint({1, 1, 5}, 320, 240).x, 160.0f);
    EXPECT_LT(c->WorldToScreenPoint({0, 2, 5}, 320, 240).y, 120.0f);
    EXPECT_LT(c->WorldToScreenPoint({0, 1, -5}, 320, 240).z, 0.0f);
    // Turned 90 degrees (to its right), it looks along +x.
    c->Object().SetRotation(FromEulerDegrees({0, 90, 0}));
    Vec3 side = c->WorldToScreenPoint({5, 1, 0}, 320, 240);
    EXPECT_NEAR(side.x, 160.0f, 1e-3f);
    // Facing +x, the camera's right is -z, so a point at z = -1 falls right of the middle.
    EXPECT_GT(c->WorldToScreenPoint({5, 1, -1}, 320, 240).x, 160.0f);
}

TEST_F(CameraTest, TheFrustumKeepsWhatIsInViewAndDropsWhatIsBehindOrBeyond) {
    Camera* c = MakeCamera("C", {0, 0, 0}, {0, 0, 0});
    c->farClip = 50.0f;
    // Projection times view takes world space to clip space, so the shapes below are given in
    // world coordinates.
    Frustum f = Frustum::FromMatrix(c->ProjectionMatrix(4.0f / 3.0f) * c->ViewMatrix());
    auto box = [](Vec3 centre) { return Aabb{centre - Vec3(0.5f), centre + Vec3(0.5f)}; };
    EXPECT_TRUE(f.Intersects(box({0, 0, 5})));
    EXPECT_FALSE(f.Intersects(box({0, 0, -5})));
    EXPECT_FALSE(f.Intersects(box({0, 0, 60})));
    EXPECT_FALSE(f.Intersects(box({30, 0, 5})));
    // Its corners all lie behind the camera or past the far distance of 50, so a test of corners
    // alone would wrongly drop it.
    EXPECT_TRUE(f.Intersects(Aabb{{-100, -1, -100}, {100, 1, 100}}));  // a floor under everything
    EXPECT_FALSE(f.Intersects(Aabb{}));
    // The centre is behind the camera, but the radius reaches z = 0.5; the next sphere ends at z =
    // -3.
    EXPECT_TRUE(f.Intersects(Vec3(0, 0, -1.5f), 2.0f));
    EXPECT_FALSE(f.Intersects(Vec3(0, 0, -5), 2.0f));
}

TEST_F(CameraTest, OrthographicCamerasShowOrthoSizeAboveAndBelowTheMiddle) {
    Camera* c = MakeCamera("Map", {0, 10, 0}, {90, 0, 0});
    c->orthographic = true;
    // Half the visible height: 8 units fill 100 pixels, 12.5 each, so z = 4 lands at 50 - 4 * 12.5
    // = 0.
    c->orthoSize = 4.0f;
    // Looking down with its up toward +z: +z is the picture's top edge.
    Vec3 top = c->WorldToScreenPoint({0, 0, 4}, 100, 100);
    EXPECT_NEAR(top.y, 0.0f, 1e-3f);
    EXPECT_NEAR(top.z, 10.0f, 1e-4f);
    EXPECT_NEAR(c->WorldToScreenPoint({4, 0, 0}, 100, 100).x, 100.0f, 1e-3f);
}

TEST_F(CameraTest, TheMainCameraIsTheLowestDepthTaggedScreenCamera) {
    EXPECT_EQ(Camera::Main(*te), nullptr);
    MakeCamera("Untagged", {}, {});
    Camera* a = MakeCamera("A", {}, {}, "MainCamera");
    Camera* b = MakeCamera("B", {}, {}, "MainCamera");
    Camera* map = MakeCamera("Map", {}, {}, "MainCamera");
    a->depth = 2;
    b->depth = 1;
    map->depth = -5;
    // Drawing to a texture rules this camera out, although its depth of -5 is the lowest.
    map->targetTexture = "minimap";
    EXPECT_EQ(Camera::Main(*te), b);
    b->SetEnabled(false);
    EXPECT_EQ(Camera::Main(*te), a);
    a->Object().SetActive(false);
    // The untagged camera is still enabled here, yet it is no fallback.
    EXPECT_EQ(Camera::Main(*te), nullptr);
}

}  // namespace
}  // namespace hh

// The shipped prefabs as the player sees them, drawn by the real renderer in
// an offscreen window and checked by probing pixels where parts of the
// figures project: the enemy's pale head with dark eye sockets above a dark
// body, its legs and arms swinging as it walks, and the doors' leaves, frames
// and padlock, a leaf moving out of the doorway as it opens.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "engine/anim/Animator.h"
#include "engine/core/SceneObject.h"
#include "engine/render/RenderFixture.h"
#include "game/GameTypes.h"

namespace hh::test {
namespace {

constexpr int kWidth = 320;
constexpr int kHeight = 240;

float Luma(Color c) {
    return 0.3f * c.r + 0.59f * c.g + 0.11f * c.b;
}
// The test's clear colour, a blue no prefab uses (linear 0.3 reads about 0.58).
bool IsClear(Color c) {
    return c.r < 0.05f && c.g < 0.05f && c.b > 0.45f && c.b < 0.65f;
}
// Wood and brass: warm colours, red above blue.
bool IsWarm(Color c) {
    return c.r > c.b + 0.02f && !IsClear(c);
}

class PrefabLooksTest : public ::testing::Test {
protected:
    void SetUp() override {
        UseOffscreenVideo();
        TestEngineOptions options;
        options.installSystems = true;
        options.contentDir = ContentDir();
        te = std::make_unique<TestEngine>(options);
        RegisterGameTypes((*te)->Types());
        render = (*te)->AddSystem(std::make_unique<RenderSystem>(**te));
        RunOptions o;
        o.width = kWidth;
        o.height = kHeight;
        o.vsync = false;
        std::string err;
        window = Window::Open(**te, o, &err);
        if (!window) GTEST_SKIP() << "no window with GL here (" << err << ")";
    }
    void TearDown() override { window.reset(); }

    // A camera tagged MainCamera seeing every layer but the minimap's marks,
    // a lamp beside it and `objects`, on a dark blue background.
    void Load(Vec3 eye, float yaw, const std::string& objects) {
        const std::string scene = R"({"settings": {"render": {"ambient": [0.06, 0.06, 0.06],
              "fog": {"color": [0, 0, 0], "start": 50, "end": 100}}},
            "objects": [
              {"name": "Eye", "tag": "MainCamera", "position": [)" +
                                  Vec(eye) + R"(], "rotation": [0, )" + std::to_string(yaw) + R"(, 0],
               "components": [{"type": "Camera", "fieldOfView": 60, "clearColor": [0, 0, 0.3, 1],
                               "cullingMask": 4294901759}],
               "children": [{"name": "Lamp", "position": [0.3, 0.6, 0.2],
                             "components": [{"type": "Light", "range": 14, "intensity": 1.0}]}]},
              )" + objects + "]}";
        te->LoadText("looks", scene);
    }
    static std::string Vec(Vec3 v) {
        return std::to_string(v.x) + ", " + std::to_string(v.y) + ", " + std::to_string(v.z);
    }

    /// Runs `n` frames, then draws the last again and reads it back. With
    /// HH_LOOKS_DUMP set to a folder, each frame read is also written there as
    /// a PNG (to look at a failing probe by eye).
    PixelImage Frame(int n = 1) {
        for (int i = 0; i < n; ++i) window->Frame(1.0 / 60.0);
        PixelImage img;
        std::string err;
        EXPECT_TRUE(render->CaptureFrame(img, &err)) << err;
        if (const char* d = std::getenv("HH_LOOKS_DUMP")) {
            static int n = 0;
            img.WritePng(std::string(d) + "/f" + std::to_string(n++) + ".png", &err);
        }
        return img;
    }
    Camera& Eye() { return *(*te)->FindByName("Eye")->GetComponent<Camera>(); }
    Vec3 At(const std::string& path) {
        SceneObject* o = (*te)->FindPath(path);
        EXPECT_NE(o, nullptr) << path;
        return o ? o->Position() : Vec3(0.0f);
    }
    Vec3 Screen(Vec3 world) { return Eye().WorldToScreenPoint(world, kWidth, kHeight); }
    Color Probe(const PixelImage& img, Vec3 world) {
        const Vec3 p = Screen(world);
        return img.At(static_cast<int>(p.x), static_cast<int>(p.y));
    }

    std::unique_ptr<TestEngine> te;
    RenderSystem* render = nullptr;
    std::unique_ptr<Window> window;
};

// The enemy stands at the origin; its behaviour and agent are off (no player,
// no navigation here) and so the catch face, which its first frame would
// hide, is hidden by hand.
std::string Enemy(float yaw) {
    return R"({"prefab": "enemy", "rotation": [0, )" + std::to_string(yaw) + R"(, 0],
        "components": [{"type": "EnemyControl", "enabled": false}, {"type": "NavAgent", "enabled": false}],
        "overrides": {"CatchObject": {"active": false}}})";
}

TEST_F(PrefabLooksTest, TheEnemyIsATallDarkFigureWithAPaleHeadAndDarkEyeSockets) {
    // Face to face, 3.5 m away: the whole 2.3 m figure is in the picture.
    Load({0, 1.3f, -3.5f}, 0, Enemy(180));
    PixelImage img = Frame(2);
    const Color torso = Probe(img, At("Enemy/Body/Torso"));
    const Color thigh = Probe(img, At("Enemy/LegL/Thigh"));
    const Color head = Probe(img, At("Enemy/Body/Head/Skull"));
    EXPECT_FALSE(IsClear(torso));
    EXPECT_FALSE(IsClear(thigh));
    EXPECT_FALSE(IsClear(head));
    EXPECT_GT(Luma(head), 2.0f * Luma(torso)) << "the head is pale, the clothes dark";
    // Narrow: clear air beside the shoulders and between the legs.
    EXPECT_TRUE(IsClear(Probe(img, {0.5f, 1.6f, 0})));
    EXPECT_TRUE(IsClear(Probe(img, {-0.5f, 1.6f, 0})));
    EXPECT_TRUE(IsClear(Probe(img, {0, 0.35f, 0})));
    // Tall: the top of the head is at about 2.3 m, nothing above 2.45 m.
    EXPECT_FALSE(IsClear(Probe(img, {0, 2.25f, 0.05f})));
    EXPECT_TRUE(IsClear(Probe(img, {0, 2.45f, 0})));

    // Close up, at the height of its eyes.
    (*te)->FindByName("Eye")->SetPosition({0, 2.2f, -1.0f});
    img = Frame(1);
    const Vec3 eye = At("Enemy/Body/Head/EyeL");
    const Color socket = Probe(img, eye);
    const Vec3 between = 0.5f * (eye + At("Enemy/Body/Head/EyeR"));
    const Color forehead = Probe(img, between + Vec3(0, 0.08f, 0));
    EXPECT_FALSE(IsClear(forehead));
    EXPECT_GT(Luma(forehead), 0.15f);
    EXPECT_LT(Luma(socket), 0.35f * Luma(forehead)) << "dark eye sockets in a pale face";
}

TEST_F(PrefabLooksTest, TheEnemysLegsAndArmsSwingBetweenWalkFrames) {
    // Seen from its right side, walking on the spot at 2 m/s (one stride cycle in 0.76 s).
    Load({4.0f, 1.15f, 0}, -90, Enemy(0));
    auto* animator = (*te)->FindByName("Enemy")->GetComponent<Animator>();
    ASSERT_NE(animator, nullptr);
    animator->SetFloat("WalkSpeed", 2.0f);
    Frame(60);  // into the walk, past the fade from standing
    struct Limb {
        const char* path;
        Vec3 first{0.0f};
        Vec3 firstOnScreen{0.0f};
        bool drawnAtFirst = false;
        bool leftItsFirstPlace = false;  // a later frame shows clear air where it first was
        float furthest = 0.0f;           // pixels from where it first showed
    };
    std::vector<Limb> limbs = {{"Enemy/LegL/Foot"}, {"Enemy/Body/ArmL/Forearm/Hand"}};
    for (int step = 0; step <= 8; ++step) {
        PixelImage img = Frame(step == 0 ? 0 : 6);  // 0.1 s apart
        for (Limb& l : limbs) {
            const Vec3 now = At(l.path);
            if (step == 0) {
                l.first = now;
                l.firstOnScreen = Screen(now);
                l.drawnAtFirst = !IsClear(Probe(img, now));
                continue;
            }
            if (IsClear(Probe(img, l.first))) l.leftItsFirstPlace = true;
            const Vec3 s = Screen(now);
            l.furthest =
                std::max(l.furthest, glm::length(Vec2(s.x - l.firstOnScreen.x, s.y - l.firstOnScreen.y)));
        }
    }
    for (const Limb& l : limbs) {
        SCOPED_TRACE(l.path);
        EXPECT_TRUE(l.drawnAtFirst);
        EXPECT_TRUE(l.leftItsFirstPlace);
        EXPECT_GT(l.furthest, 10.0f);
    }
}

TEST_F(PrefabLooksTest, DoorsShowTheirLeafFrameAndPadlockAndTheLeafSwingsOutOfTheDoorway) {
    // An ordinary door on the left, the padlocked one on the right, both
    // facing the camera 3 m away.
    Load({0, 1.2f, -3.0f}, 0,
         R"({"prefab": "door", "position": [-0.8, 0, 0], "rotation": [0, 180, 0]},
            {"prefab": "lockeddoor", "position": [0.8, 0, 0], "rotation": [0, 180, 0]})");
    PixelImage img = Frame(2);
    for (float x : {-0.8f, 0.8f}) {
        SCOPED_TRACE(x);
        EXPECT_TRUE(IsWarm(Probe(img, {x + 0.2f, 0.8f, -0.03f}))) << "the leaf";
        EXPECT_TRUE(IsWarm(Probe(img, {x - 0.55f, 1.0f, -0.12f}))) << "a post";
        EXPECT_TRUE(IsWarm(Probe(img, {x + 0.55f, 1.0f, -0.12f}))) << "a post";
        EXPECT_TRUE(IsWarm(Probe(img, {x, 2.06f, -0.12f}))) << "the lintel";
        EXPECT_TRUE(IsClear(Probe(img, {x, 2.4f, 0}))) << "nothing above the frame";
    }
    EXPECT_TRUE(IsClear(Probe(img, {0, 1.0f, 0}))) << "between the two frames";
    // The padlock's brass is brighter than the wood around it.
    const Vec3 lockAt = At("LockedDoor/Leaf/Padlock/LockBody") + Vec3(0, 0.015f, 0);  // above the keyhole
    const Color lock = Probe(img, lockAt);
    const Color wood = Probe(img, lockAt + Vec3(0, -0.25f, 0));
    EXPECT_TRUE(IsWarm(lock));
    EXPECT_GT(Luma(lock), 1.3f * Luma(wood));

    // Opened, the ordinary door's leaf turns away about its hinge (on the
    // right as seen from here) and the doorway shows the background.
    (*te)->FindPath("Door/Leaf")->GetComponent<Animator>()->SetBool("OpenDoor", true);
    img = Frame(75);
    EXPECT_TRUE(IsClear(Probe(img, {-0.8f - 0.2f, 0.8f, 0}))) << "the doorway, leaf gone";
    EXPECT_TRUE(IsWarm(Probe(img, {0.8f + 0.2f, 0.8f, -0.03f}))) << "the locked door stays shut";
}

// Two storeys 3 m apart: the player on the ground floor, the enemy straight
// above him and 2 m to the east on the upper floor, floor triggers for both
// and the minimap camera. The ground floor is wood, the upper one red carpet.
std::string TwoStoreys() {
    return R"({"name": "Ground", "position": [0, -0.1, 0], "components": [
                {"type": "BoxCollider", "size": [20, 0.2, 20]},
                {"type": "MeshRenderer", "size": [20, 0.2, 20], "material": "floor_wood", "isStatic": true}]},
              {"name": "Upper", "position": [0, 2.9, 0], "components": [
                {"type": "BoxCollider", "size": [20, 0.2, 20]},
                {"type": "MeshRenderer", "size": [20, 0.2, 20], "material": "carpet", "isStatic": true}]},
              {"name": "GroundFloor", "position": [0, 1.2, 0], "components": [
                {"type": "BoxCollider", "isTrigger": true, "size": [20, 2.4, 20]},
                {"type": "CurFloorScript", "floorNumber": 1}]},
              {"name": "UpperFloor", "position": [0, 4.2, 0], "components": [
                {"type": "BoxCollider", "isTrigger": true, "size": [20, 2.4, 20]},
                {"type": "CurFloorScript", "floorNumber": 2}]},
              {"prefab": "minimap"},
              {"prefab": "player", "rotation": [0, 90, 0],
               "overrides": {"Music": {"active": false}}},
              {"prefab": "enemy", "position": [2, 3, 0]},
              {"prefab": "bed", "position": [-6, 0.9, -6]},
              {"prefab": "wardrobe", "position": [6, 0, -6]})";
}

TEST_F(PrefabLooksTest, TheMinimapShowsThePlayersStoreyAndMarksAnEnemyOnTheFloorAbove) {
    te->LoadText("looks", R"({"objects": [)" + TwoStoreys() + "]}");
    Frame(10);
    PixelImage map;
    std::string err;
    ASSERT_TRUE(render->ReadTarget("minimap", map, &err)) << err;
    ASSERT_EQ(map.width, 256);
    // 18 m across 256 pixels, centred on the player; +x to the right, +z up.
    auto mapAt = [&](float x, float z) {
        const float perMetre = 256.0f / 18.0f;
        return map.At(static_cast<int>(128.0f + x * perMetre), static_cast<int>(128.0f - z * perMetre));
    };
    const Color floor = mapAt(-4.0f, -4.0f);
    EXPECT_FALSE(IsClear(floor));
    EXPECT_GT(floor.g, 0.68f * floor.r) << "the player's own floor, wood; the red carpet above is not drawn";
    const Color arrow = mapAt(0.0f, 0.0f);
    EXPECT_GT(arrow.b, 0.7f) << "the player's cyan arrow";
    EXPECT_GT(arrow.g, 0.5f);
    const Color ring = mapAt(2.0f + 0.47f, 0.0f), hole = mapAt(2.0f, 0.0f);
    EXPECT_GT(ring.r, 0.8f) << "the orange ring: the enemy is on a floor above";
    EXPECT_LT(ring.b, ring.r - 0.4f);
    EXPECT_LT(hole.r + hole.g + hole.b, 0.3f);

    // Only the map draws its marks: the player's and the hiding places'
    // cameras leave their layer out.
    const int marks = (*te)->FindPath("Enemy/HigherFloorMarker/Ring")->Layer();
    for (const char* path : {"Enemy/LowerFloorMarker/Dot", "Enemy/MapDot", "Player/MapArrow/Head"})
        EXPECT_EQ((*te)->FindPath(path)->Layer(), marks) << path;
    for (const char* path : {"Player/MainCamera", "Bed/HideCamera", "Wardrobe/Bed/HideCamera"}) {
        SceneObject* o = (*te)->FindPath(path);
        ASSERT_NE(o, nullptr) << path;
        const Camera* c = o->GetComponent<Camera>();
        ASSERT_NE(c, nullptr) << path;
        EXPECT_FALSE(c->cullingMask.Contains(marks)) << path;
        EXPECT_TRUE(c->cullingMask.Contains((*te)->LayerByName("Enemy"))) << path;
    }
}

}  // namespace
}  // namespace hh::test

/*
 * Feeds JSON text and files to a MaterialLibrary and reads the result back by name and by index.
 * Good input must yield materials with defaults for the keys left out; bad input must be refused
 * with a message that gives file, line and cause, while the library keeps its contents and
 * version. Each test builds its own library, so the tests share no state and may run in any order.
 */
#include "engine/render/MaterialLibrary.h"

#include <gtest/gtest.h>

#include "support/TestEngine.h"

namespace hh {
namespace {

TEST(MaterialLibraryTest, ReadsMaterialsWithCommentsAndDefaultsForMissingKeys) {
    MaterialLibrary lib;
    std::string err;
    ASSERT_TRUE(lib.LoadText(R"({
      // the hall
      "materials": {
        "floor": {"color": [0.4, 0.3, 0.2], "texture": "wood", "tiling": 1.5, "specular": 0.3, "shininess": 20},
        "shade": {"emission": [1, 0.5, 0.25]}
      }
    })",
                             "m.json", &err))
        << err;
    const Material* floor = lib.Find("floor");
    ASSERT_NE(floor, nullptr);
    EXPECT_EQ(floor->texture, TextureKind::Wood);
    EXPECT_FLOAT_EQ(floor->tiling, 1.5f);
    // The text gives three colour numbers; the fourth, alpha, is filled in as 1.
    EXPECT_FLOAT_EQ(floor->color.a, 1.0f);
    const Material* shade = lib.Find("shade");
    ASSERT_NE(shade, nullptr);
    EXPECT_EQ(shade->texture, TextureKind::None);
    EXPECT_EQ(shade->emission, Vec3(1, 0.5f, 0.25f));
    EXPECT_EQ(lib.IndexOf("floor"), 1);
    // Unknown and empty names resolve to the default's index, so a caller of IndexOf gets a usable
    // index for them.
    EXPECT_EQ(lib.IndexOf("nothing"), lib.DefaultIndex());
    EXPECT_EQ(lib.IndexOf(""), lib.DefaultIndex());
}

TEST(MaterialLibraryTest, FaultsNameTheLineAndWhatIsWrongAndChangeNothing) {
    struct Case {
        const char* text;
        const char* line;  // "m.json:N"
        const char* words;
    };
    const Case cases[] = {
        {"{\"materials\": {\n \"a\": {\"texture\": \"marble\"}}}", "m.json:2", "wallpaper"},
        {"{\"materials\": {\n \"a\": {\"tiling\": 0}}}", "m.json:2", "tiling"},
        {"{\"materials\": {\n \"a\": {\"color\": [2, 0, 0]}}}", "m.json:2", "color"},
        {"{\"materials\": {\n \"a\": {\"colour\": [1, 0, 0]}}}", "m.json:2", "colour"},
        {"{\"materials\": {\n \"a\": {\"shininess\": 0.5}}}", "m.json:2", "shininess"},
        {"{\"materials\": {\n \"a\": [1]}}", "m.json:2", "object"},
        {"{\"materials\": {\"a\": {},\n}}", "m.json:1", "trailing comma"},
        {"{\"mats\": {}}", "m.json:1", "mats"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        MaterialLibrary lib;
        lib.Set(Material{"a", Color(0.1f, 0.2f, 0.3f, 1.0f)});
        // Taken after Set, so only a change made by the failed load could make the later
        // comparison differ.
        uint64_t version = lib.Version();
        std::string err;
        EXPECT_FALSE(lib.LoadText(c.text, "m.json", &err));
        EXPECT_NE(err.find(c.line), std::string::npos) << err;
        EXPECT_NE(err.find(c.words), std::string::npos) << err;
        EXPECT_EQ(lib.Version(), version);
        EXPECT_EQ(lib.Find("a")->color, Color(0.1f, 0.2f, 0.3f, 1.0f));
    }
}

TEST(MaterialLibraryTest, TheGamesMaterialsFileLoadsAndReplacesTheDefault) {
    MaterialLibrary lib;
    std::string err;
    ASSERT_TRUE(lib.LoadFile(test::ContentDir() / "materials.json", &err)) << err;
    for (const char* name : {"floor_wood", "wallpaper", "stairs_wood", "furniture", "ceiling", "door_wood"})
        EXPECT_NE(lib.Find(name), nullptr) << name;
    EXPECT_EQ(lib.At(lib.DefaultIndex()).name, "default");
    EXPECT_FALSE(lib.LoadFile(test::ContentDir() / "no-such.json", &err));
    EXPECT_NE(err.find("no-such.json"), std::string::npos);
}

}  // namespace
}  // namespace hh

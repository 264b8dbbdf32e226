/*
 * Checks the generated textures from pixels to picture: the patterns computed in memory, the
 * reading of their JSON definitions, and a cube drawn with one in the fixture's window. The first
 * two need no window and run as plain tests; the last goes through LoadAndDraw and counts light
 * and dark samples.
 */
#include "render/textures.h"

#include <gtest/gtest.h>

#include <set>

#include "render_fixture.h"

namespace sg::test {
namespace {

using render::PatternTexture;

TEST(PatternTexture, EveryPatternShowsBothColoursAtAnySize) {
  for (const char* name : {"stripes", "checker", "dots", "chevron", "camo"}) {
    PatternTexture t;
    t.pattern = name;
    t.color = Color(1, 1, 1, 1);
    t.color2 = Color(0, 0, 0, 1);
    t.size = 32;
    std::vector<unsigned char> px = render::PatternPixels(t);
    ASSERT_EQ(px.size(), 32u * 32u * 4u) << name;
    std::set<int> values;
    // White and black differ equally in each colour channel, so the red byte of every pixel is
    // enough. Comparing the whole set also rules out blended values between the two colours.
    for (std::size_t i = 0; i < px.size(); i += 4) values.insert(px[i]);
    EXPECT_EQ(values, (std::set<int>{0, 255})) << name;
    // Drawn again at twice the size, the picture is the same pattern: it depends on the
    // position in the square, not on the pixel count, which is what lets it tile.
    t.size = 64;
    std::vector<unsigned char> big = render::PatternPixels(t);
    int same = 0;
    // Pixel (x, y) of 32 and (2x, 2y) of 64 lie at the same fraction of the square. More than 921
    // of the 1024 must agree; the rest is allowance for pattern edges that round differently.
    for (int y = 0; y < 32; ++y)
      for (int x = 0; x < 32; ++x) same += px[(y * 32 + x) * 4] == big[((2 * y) * 64 + 2 * x) * 4];
    EXPECT_GT(same, 32 * 32 * 9 / 10) << name;
  }
}

TEST(PatternTexture, DefinitionsAreChecked) {
  struct Case {
    const char* json;
    const char* error;  // empty: reads
  } cases[] = {
      {R"({"pattern": "dots", "color": "#ff0000", "color2": [0, 0, 1], "size": 16, "tiling": 2})", ""},
      {R"({"pattern": "plaid"})", "unknown pattern"},
      {R"({"size": 4})", "size"},
      {R"({"size": 512})", "size"},
      {R"({"tiling": 0})", "tiling"},
      {R"({"colour": "#ffffff"})", "unknown key"},
      {R"([1, 2])", "expected an object"},
  };
  for (const Case& c : cases) {
    PatternTexture t;
    std::string err = render::ParsePatternTexture(Json::parse(c.json), t);
    // An empty expectation means that reading must succeed. Otherwise a part of the message is
    // enough, so its wording can change around that part.
    if (*c.error == 0) {
      EXPECT_EQ(err, "") << c.json;
    } else {
      EXPECT_NE(err.find(c.error), std::string::npos) << c.json << " -> " << err;
    }
  }
}

// A textured cube shows its pattern; the same material without a texture, or naming a texture
// that is not defined, is one flat colour.
TEST_F(RenderTest, AMaterialsMainTextureIsDrawnOverItsColour) {
  auto scene = [](const char* texture) {
    // An empty name leaves the texture key out altogether, which is a different case from a name
    // that isn't defined.
    return std::string(R"({"assets": {
        "textures": {"Check": {"pattern": "checker", "color": "#ffffff", "color2": "#000000", "size": 16, "tiling": 2}},
        "materials": {"Skin": {"shader": "unlit", "color": [1, 1, 1])") +
           (*texture ? std::string(R"(, "texture": ")") + texture + "\"" : "") + R"(}},
        "meshes": {"Box": {"parts": [{"shape": "cube"}]}}},
      "objects": [
        {"name": "Camera", "components": [{"type": "Camera", "clearFlags": "SolidColor", "backgroundColor": [0, 0, 1, 1]}]},
        {"name": "Box", "position": [0, 0, 3], "components": [{"type": "MeshRenderer", "mesh": "Box", "material": "Skin"}]}]})";
  };
  struct Case {
    const char* texture;
    bool patterned;
  } cases[] = {{"Check", true}, {"", false}, {"NoSuchTexture", false}};
  for (const Case& c : cases) {
    LoadAndDraw(scene(c.texture));
    int dark = 0, bright = 0;
    // The 81 samples span 0.42 to 0.58 of the picture and must stay on the cube: the blue
    // background has no red and would count as dark.
    for (int i = 0; i < 9; ++i) {
      for (int j = 0; j < 9; ++j) {
        Pixel p = AtFraction(0.42f + 0.02f * static_cast<float>(i), 0.42f + 0.02f * static_cast<float>(j));
        dark += p.r < 60;
        bright += p.r > 200;
      }
    }
    EXPECT_EQ(dark > 0 && bright > 0, c.patterned) << c.texture << ": " << dark << " dark, " << bright << " bright";
  }
}

}  // namespace
}  // namespace sg::test

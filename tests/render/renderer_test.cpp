#include "render/renderer.h"

#include <gtest/gtest.h>

#include "platform/render_data.h"
#include "render_fixture.h"

namespace sg::test {
namespace {

// A camera at the origin looking along +z, and a sky material.
constexpr const char* kAssets = R"(
  "assets": {
    "materials": {"Sky": {"shader": "sky", "color": [0.2, 0.4, 0.9], "color2": [0.9, 0.9, 1.0]}},
    "meshes": {"Box": {"parts": [{"shape": "cube", "color": [1, 0.1, 0.1]}]}}
  },
)";

class RendererTest : public RenderTest {
 protected:
  void SetUp() override {
    RenderTest::SetUp();
    window()->renderer().SetViewOverride(render::MakeView({0, 0, 0}, Quaternion::identity(), 60, 90.0f / 160.0f, 0.3f, 500));
  }
};

TEST_F(RendererTest, RedCubeInTheMiddleOverTheSkyGradient) {
  LoadAndDraw(std::string("{") + kAssets + R"(
    "settings": {"render": {"skybox": "Sky"}},
    "objects": [
      {"name": "Sun", "rotation": [50, 30, 0], "components": [{"type": "Light"}]},
      {"name": "Box", "position": [0, 0, 5], "components": [{"type": "MeshRenderer", "mesh": "Box"}]}
    ]})");
  Keep("red_cube");
  Pixel c = AtFraction(0.5f, 0.5f);
  EXPECT_GT(c.r, 120);
  EXPECT_LT(c.g, 80);
  EXPECT_LT(c.b, 80);
  // Above: the sky is bluer towards the top than near the horizon.
  Pixel top = AtFraction(0.5f, 0.02f), mid = AtFraction(0.05f, 0.45f);
  EXPECT_GT(top.b, top.r + 30);
  EXPECT_GT(mid.r, top.r);
}

}  // namespace
}  // namespace sg::test

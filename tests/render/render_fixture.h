// One small hidden window shared by the render tests of a file (opening one costs more than
// the tests), drawing through SDL's offscreen driver when no display is set.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "common/test_world.h"
#include "render/window_app.h"

namespace sg::test {

struct Pixel {
  int r = 0, g = 0, b = 0;
};

class RenderTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite();
  static void TearDownTestSuite();
  void SetUp() override;

  // Loads a scene (render data installed) and draws one frame.
  void LoadAndDraw(std::string_view json);
  void Draw();
  // A pixel of the last picture; x from the left, y from the top.
  Pixel At(int x, int y) const;
  Pixel AtFraction(float fx, float fy) const { return At(static_cast<int>(fx * (width_ - 1)), static_cast<int>(fy * (height_ - 1))); }
  int width() const { return width_; }
  int height() const { return height_; }
  // Writes the last picture when SG_RENDER_TEST_PNG names a folder (for looking at it).
  void Keep(const std::string& name);

  static std::unique_ptr<render::Window>& window();
  std::unique_ptr<TestWorld> w;
  std::vector<unsigned char> pixels_;
  int width_ = 0, height_ = 0;
};

}  // namespace sg::test

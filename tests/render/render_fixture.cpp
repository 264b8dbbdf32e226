/*
 * Opens one hidden GL window per test suite, gives each test a fresh world, and copies each drawn
 * frame into memory so that tests can check its pixels. SetUpTestSuite fills the static behind
 * window(), SetUp requires it, and Draw has to run before At, which indexes the stored copy.
 */
#include "render_fixture.h"

#include <cstdlib>

#include "platform/render_data.h"
#include "platform/scene.h"

namespace sg::test {

std::unique_ptr<render::Window>& RenderTest::window() {
  static std::unique_ptr<render::Window> win;
  return win;
}

void RenderTest::SetUpTestSuite() {
  // No display in CI: SDL's offscreen driver gives a real GL context without one.
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  render::WindowOptions o;
  o.width = 90;
  o.height = 160;
  o.hidden = true;
  o.vsync = false;
  o.audio = false;
  auto opened = render::Window::Open(o);
  ASSERT_TRUE(opened) << opened.error();
  window() = std::move(*opened);
}

void RenderTest::TearDownTestSuite() { window().reset(); }

void RenderTest::SetUp() {
  ASSERT_TRUE(window());
  // The window outlives a test, so an override set by an earlier one is cleared here.
  window()->renderer().SetViewOverride(std::nullopt);
  w = std::make_unique<TestWorld>();
  InstallRenderData(**w);
}

void RenderTest::LoadAndDraw(std::string_view json) {
  auto r = w->Load(json);
  ASSERT_TRUE(r) << r.error();
  Draw();
}

void RenderTest::Draw() {
  window()->Draw(**w);
  pixels_ = window()->ReadPixels(width_, height_);
}

// Four bytes a pixel, rows from the top, and no range check: at width 90, At(2, 1) starts at byte
// (90 + 2) * 4 = 368.
Pixel RenderTest::At(int x, int y) const {
  std::size_t i = (static_cast<std::size_t>(y) * width_ + x) * 4;
  return {pixels_[i], pixels_[i + 1], pixels_[i + 2]};
}

void RenderTest::Keep(const std::string& name) {
  const char* dir = std::getenv("SG_RENDER_TEST_PNG");
  if (dir && *dir) (void)window()->Screenshot(std::string(dir) + "/" + name + ".png");
}

}  // namespace sg::test

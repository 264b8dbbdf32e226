#include "render/sprites.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <vector>

namespace sg::render {
namespace {

// The alpha of a texture made with TextureRows at a point of sprite space (-1..1, y up).
int AlphaAt(const SpriteImage& img, const std::vector<unsigned char>& rows, float x, float y) {
  int col = static_cast<int>((x + 1) / 2 * static_cast<float>(img.size));
  int row = static_cast<int>((y + 1) / 2 * static_cast<float>(img.size));  // row 0: the bottom
  return rows[(static_cast<std::size_t>(row) * img.size + col) * 4 + 3];
}

TEST(Sprites, TexturesHaveTheTopOfThePictureAtTheTop) {
  // A point inside each picture and its mirror image across the middle, outside it: drawn
  // upside down, stars point down and ticks read as "^".
  struct Case {
    const char* name;
    float x, y;
  } cases[] = {{"star", 0.0f, 0.85f}, {"check", 0.7f, 0.55f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SpriteImage img;
    ASSERT_TRUE(MakeSprite(c.name, img));
    std::vector<unsigned char> rows = TextureRows(img);
    EXPECT_GT(AlphaAt(img, rows, c.x, c.y), 128);
    EXPECT_LT(AlphaAt(img, rows, c.x, -c.y), 128);
  }
}

}  // namespace
}  // namespace sg::render

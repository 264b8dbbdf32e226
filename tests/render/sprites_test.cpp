#include "render/sprites.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "common/test_world.h"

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

// A sprite name the renderer does not know is drawn as a plain rectangle (a yellow square where
// the bonus card's gun picture should be): every name the shipped data gives, on images,
// particles or a component's sprite fields, is one of the sprites.
TEST(Sprites, EveryNameTheDataGivesIsASprite) {
  const std::vector<std::string>& known = SpriteNames();
  std::vector<std::string> unknown;
  auto walk = [&](auto& self, const nlohmann::json& j, const std::string& where) -> void {
    if (j.is_object()) {
      for (auto it = j.begin(); it != j.end(); ++it) {
        const std::string& key = it.key();
        bool named = key == "sprite" || key.ends_with(".sprite") || key.ends_with("Sprite");
        if (named && it->is_string() && !it->get<std::string>().empty() &&
            std::find(known.begin(), known.end(), it->get<std::string>()) == known.end())
          unknown.push_back(where + ": " + key + " \"" + it->get<std::string>() + "\"");
        self(self, *it, where);
      }
    } else if (j.is_array()) {
      for (const auto& e : j) self(self, e, where);
    }
  };
  int files = 0;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(sg::test::DataDir())) {
    if (entry.path().extension() != ".json") continue;
    std::ifstream in(entry.path());
    walk(walk, nlohmann::json::parse(in), entry.path().filename().string());
    ++files;
  }
  EXPECT_GT(files, 0);
  EXPECT_TRUE(unknown.empty()) << ::testing::PrintToString(unknown);
}

}  // namespace
}  // namespace sg::render

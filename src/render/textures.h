// Patterned surface textures made from a few numbers each (data/assets/textures.json, or a
// scene's "assets": {"textures": ...}): the plane skins name them as their main texture, and
// the mesh shader lays them over a model by its own coordinates, since the models carry no
// texture coordinates. A material whose texture names no entry is drawn in its colour alone.
//
//   "skin_classic": {"pattern": "stripes", "color": "#ffffff", "color2": "#9aa4b8",
//                    "size": 64, "tiling": 1.5}
//
// pattern: stripes (diagonal), checker, dots, chevron or camo; color: the ground, color2: the
// pattern (both multiplied by the material's colour); size: pixels per side (8 to 256);
// tiling: repeats of the picture per unit of the model.
#pragma once

#include <string>
#include <vector>

#include "platform/assets.h"
#include "platform/vecmath.h"

namespace sg::render {

struct PatternTexture {
  std::string name;
  std::string pattern = "stripes";
  Color color = Color::white();
  Color color2 = Color(0.6f, 0.6f, 0.6f, 1);
  int size = 64;
  float tiling = 1;
};

// Reads a definition; returns what is wrong, or an empty string.
std::string ParsePatternTexture(const Json& j, PatternTexture& t);
// size × size RGBA pixels, rows from the top; the picture tiles without seams.
std::vector<unsigned char> PatternPixels(const PatternTexture& t);

}  // namespace sg::render

template <>
struct sg::AssetKind<sg::render::PatternTexture> {
  static constexpr const char* name = "textures";
};

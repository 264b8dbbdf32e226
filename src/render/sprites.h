// Procedural sprites by name, drawn from signed distance functions so their edges stay smooth:
// "rounded" (a rounded panel, drawn sliced so corners keep their size), "circle", "ring",
// "star", "coin", "arrow", "heart", "lock", "check", "close", "play", "gem", "softdot" (particles),
// "spark" (a glint), "softline" (trails and lines, soft across their width), "square", "jet" and
// "gun" (offer pictures, tinted with the item's colour). Coin and
// star carry their own gold; the rest are white, tinted by the image colour.
#pragma once

#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "render/gl_util.h"

namespace sg::render {

struct SpriteImage {
  int size = 0;  // square
  std::vector<unsigned char> rgba;  // rows top first, as pictures are stored
  float border = 0;  // for sliced drawing: the corner share of the side (0: not sliced)
};

// The image of a named sprite; false for an unknown name (image left empty).
bool MakeSprite(std::string_view name, SpriteImage& out);
// Every known sprite name.
const std::vector<std::string>& SpriteNames();

// The image's rows bottom first, as textures are drawn: v = 0 is the bottom of every quad.
std::vector<unsigned char> TextureRows(const SpriteImage& img);

// The sprites uploaded as textures on first use.
class SpriteCache {
 public:
  struct Entry {
    Texture texture;
    float border = 0;
    bool known = false;
  };
  // Null for an unknown name (logged once); the caller then draws a plain rectangle.
  const Entry* Get(const std::string& name);

 private:
  std::unordered_map<std::string, Entry> entries_;
};

}  // namespace sg::render

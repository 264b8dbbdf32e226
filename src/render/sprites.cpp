/*
 * Draws sprites in code and hands them out as textures by name. SpriteCache::Get has MakeSprite
 * draw a name on its first request, flips the rows with TextureRows, uploads them and keeps the
 * entry. Most shapes are signed distance functions, negative inside, stacked as coloured layers
 * that Rasterise paints bottom first; the soft glows write their alpha directly. Shapes live in a
 * square from -1 to 1 with y up, so one of the 128 pixels is 2/128 = 0.0156 units wide.
 */
#include "render/sprites.h"

#include <algorithm>
#include <cmath>
#include <functional>

#include "platform/log.h"

namespace sg::render {
namespace {

constexpr int kSize = 128;

float Len(Vector2 p) { return p.magnitude(); }
float Dot(Vector2 a, Vector2 b) { return a.x * b.x + a.y * b.y; }

float Circle(Vector2 p, float r) { return Len(p) - r; }

float RoundedBox(Vector2 p, Vector2 half, float r) {
  Vector2 q{std::fabs(p.x) - half.x + r, std::fabs(p.y) - half.y + r};
  Vector2 outside{std::max(q.x, 0.0f), std::max(q.y, 0.0f)};
  return Len(outside) + std::min(std::max(q.x, q.y), 0.0f) - r;
}

// Distance to a stroke with round ends, w being half its thickness. h is how far from a to b the
// nearest point lies, clamped so that points past an end measure to that end. The ends must
// differ, or the division is 0 / 0.
float Segment(Vector2 p, Vector2 a, Vector2 b, float w) {
  Vector2 pa = p - a, ba = b - a;
  float h = std::clamp(Dot(pa, ba) / Dot(ba, ba), 0.0f, 1.0f);
  return Len(pa - ba * h) - w;
}

// Signed distance to a closed polygon (negative inside).
float Polygon(Vector2 p, const std::vector<Vector2>& v) {
  // Kept squared through the loop, so one square root at the end is enough. Needs at least one
  // vertex, and neighbouring vertices must differ.
  float d = Dot(p - v[0], p - v[0]);
  float s = 1;
  for (std::size_t i = 0, j = v.size() - 1; i < v.size(); j = i, ++i) {
    Vector2 e = v[j] - v[i], w = p - v[i];
    Vector2 b = w - e * std::clamp(Dot(w, e) / Dot(e, e), 0.0f, 1.0f);
    d = std::min(d, Dot(b, b));
    // An edge that crosses the height of p on one side of it flips the sign. An odd number of
    // flips means inside, so concave outlines work too. Using >= at one end and < at the other
    // counts a shared vertex once.
    bool c1 = p.y >= v[i].y, c2 = p.y < v[j].y, c3 = e.x * w.y > e.y * w.x;
    if ((c1 && c2 && c3) || (!c1 && !c2 && !c3)) s = -s;
  }
  return s * std::sqrt(d);
}

std::vector<Vector2> StarPoints(float outer, float inner, Vector2 c = {}) {
  std::vector<Vector2> v;
  for (int i = 0; i < 10; ++i) {
    float a = Mathf::PI / 2 + static_cast<float>(i) * Mathf::PI / 5;
    float r = i % 2 == 0 ? outer : inner;
    v.push_back({c.x + std::cos(a) * r, c.y + std::sin(a) * r});
  }
  return v;
}

float Heart(Vector2 p) {
  // Scaled so the heart fills about [-0.85, 0.85].
  p = p * (1.0f / 1.45f);
  // Puts the lower tip at the origin, where the formulas below expect it; in sprite units the tip
  // sits at -0.55 * 1.45, about -0.8.
  p.y += 0.55f;
  p.x = std::fabs(p.x);
  auto dot2 = [](Vector2 v) { return Dot(v, v); };
  // The lobe is a circle around (0.25, 0.75), mirrored by the fabs above. Multiplying by 1.45
  // undoes the scaling, so the distance is in sprite units again and the edge blend stays one
  // pixel wide.
  if (p.y + p.x > 1.0f) return (std::sqrt(dot2(p - Vector2{0.25f, 0.75f})) - std::sqrt(2.0f) / 4.0f) * 1.45f;
  float m = std::max(p.x + p.y, 0.0f) * 0.5f;
  // Below the lobe the nearest outline is the notch at (0, 1) or the side along x = y; points with
  // x < y are inside.
  return std::sqrt(std::min(dot2(p - Vector2{0.0f, 1.0f}), dot2(p - Vector2{m, m}))) * Mathf::Sign(p.x - p.y) * 1.45f;
}

struct Layer {
  std::function<float(Vector2)> sdf;
  Color color;
};

// Blends with straight, not premultiplied, alpha; a scales the source by its pixel coverage. Black
// at alpha 0.35 over opaque white gives (0 + 1 * 0.65) / 1 = 0.65 and stays opaque. The zero test
// avoids a division by zero where both are clear.
Color Over(Color dst, Color src, float a) {
  float sa = src.a * a;
  float oa = sa + dst.a * (1 - sa);
  if (oa <= 0) return Color::clear();
  auto mix = [&](float s, float d) { return (s * sa + d * dst.a * (1 - sa)) / oa; };
  return {mix(src.r, dst.r), mix(src.g, dst.g), mix(src.b, dst.b), oa};
}

void Rasterise(const std::vector<Layer>& layers, SpriteImage& out) {
  out.size = kSize;
  out.rgba.assign(static_cast<std::size_t>(kSize) * kSize * 4, 0);
  const float px = 2.0f / kSize;  // one pixel in sprite units ([-1, 1])
  for (int y = 0; y < kSize; ++y)
    for (int x = 0; x < kSize; ++x) {
      // Row 0 is the top of the image; sprite space has y up.
      Vector2 p{(static_cast<float>(x) + 0.5f) * px - 1.0f, 1.0f - (static_cast<float>(y) + 0.5f) * px};
      Color c = Color::clear();
      for (const Layer& l : layers) {
        // Coverage at the edge: 0.5 when the pixel's centre lies on the outline, 1 from half a
        // pixel inside, 0 from half a pixel outside.
        float a = std::clamp(0.5f - l.sdf(p) / px, 0.0f, 1.0f);
        if (a > 0) c = Over(c, l.color, a);
      }
      unsigned char* o = &out.rgba[(static_cast<std::size_t>(y) * kSize + x) * 4];
      o[0] = static_cast<unsigned char>(std::lround(c.r * 255));
      o[1] = static_cast<unsigned char>(std::lround(c.g * 255));
      o[2] = static_cast<unsigned char>(std::lround(c.b * 255));
      o[3] = static_cast<unsigned char>(std::lround(c.a * 255));
    }
}

const Color kWhite = Color::white();
const Color kGold{1.0f, 0.78f, 0.18f};
const Color kGoldDark{0.85f, 0.52f, 0.08f};
const Color kGoldLight{1.0f, 0.9f, 0.45f};

}  // namespace

// MakeSprite does not read this list, so a new sprite needs its name here and a branch there.
const std::vector<std::string>& SpriteNames() {
  static const std::vector<std::string> names = {"rounded", "circle", "ring", "star", "coin",    "arrow",    "heart", "lock",
                                                 "check",   "close",  "play", "gem",  "softdot", "softline", "spark", "square",
                                                 "jet",     "gun"};
  return names;
}

// A branch either fills L for Rasterise at the end, or writes the pixels itself and returns early.
// An unknown name returns false with only the border reset.
bool MakeSprite(std::string_view name, SpriteImage& out) {
  std::vector<Layer> L;
  out.border = 0;
  if (name == "square") {
    L.push_back({[](Vector2 p) { return RoundedBox(p, {1, 1}, 0); }, kWhite});
  } else if (name == "rounded") {
    L.push_back({[](Vector2 p) { return RoundedBox(p, {0.98f, 0.98f}, 0.6f); }, kWhite});
    out.border = 0.4f;
  } else if (name == "circle") {
    L.push_back({[](Vector2 p) { return Circle(p, 0.97f); }, kWhite});
  } else if (name == "ring") {
    // Distance to the circle's line less half the band: a ring from radius 0.71 to 0.97.
    L.push_back({[](Vector2 p) { return std::fabs(Circle(p, 0.84f)) - 0.13f; }, kWhite});
  } else if (name == "softdot") {
    // Particles: a soft glow, drawn with its alpha falling off to the rim.
    out.size = kSize;
    // White everywhere with only alpha varying, so filtering near the clear rim brings in no dark
    // fringe.
    out.rgba.assign(static_cast<std::size_t>(kSize) * kSize * 4, 255);
    for (int y = 0; y < kSize; ++y)
      for (int x = 0; x < kSize; ++x) {
        float dx = (static_cast<float>(x) + 0.5f) / kSize * 2 - 1, dy = (static_cast<float>(y) + 0.5f) / kSize * 2 - 1;
        float d = std::sqrt(dx * dx + dy * dy);
        float a = std::clamp(1.0f - d, 0.0f, 1.0f);
        // Smoothstep, flat at both ends: 0.25 becomes 0.0625 * 2.5 = 0.156, so the glow fades out
        // without a visible rim.
        a = a * a * (3 - 2 * a);
        out.rgba[(static_cast<std::size_t>(y) * kSize + x) * 4 + 3] = static_cast<unsigned char>(std::lround(a * 255));
      }
    return true;
  } else if (name == "softline") {
    // Trails and lines: solid along the middle, fading at both sides (across u).
    out.size = kSize;
    out.rgba.assign(static_cast<std::size_t>(kSize) * kSize * 4, 255);
    for (int y = 0; y < kSize; ++y)
      for (int x = 0; x < kSize; ++x) {
        float u = (static_cast<float>(x) + 0.5f) / kSize;
        // Fades over the outer 22 percent of each side: u = 0.11 gives 0.5, and from 0.22 to 0.78
        // it is solid.
        float a = std::clamp(std::min(u, 1 - u) / 0.22f, 0.0f, 1.0f);
        a = a * a * (3 - 2 * a);
        out.rgba[(static_cast<std::size_t>(y) * kSize + x) * 4 + 3] = static_cast<unsigned char>(std::lround(a * 255));
      }
    return true;
  } else if (name == "spark") {
    // A four-pointed glint with a soft core: sparks, hits, sparkles on rewards.
    out.size = kSize;
    out.rgba.assign(static_cast<std::size_t>(kSize) * kSize * 4, 255);
    for (int y = 0; y < kSize; ++y)
      for (int x = 0; x < kSize; ++x) {
        float dx = std::fabs((static_cast<float>(x) + 0.5f) / kSize * 2 - 1), dy = std::fabs((static_cast<float>(y) + 0.5f) / kSize * 2 - 1);
        float core = std::clamp(1.0f - std::sqrt(dx * dx + dy * dy) * 2.2f, 0.0f, 1.0f);
        // The product is 0 on the axes and grows fast off them, which leaves four thin rays: (0.5,
        // 0) gives 0.55, while (0.5, 0.1) is clamped to 0.
        float rays = std::clamp(1.0f - (dx * dy) * 40.0f - std::max(dx, dy) * 0.9f, 0.0f, 1.0f);
        float a = std::min(1.0f, core + rays);
        out.rgba[(static_cast<std::size_t>(y) * kSize + x) * 4 + 3] = static_cast<unsigned char>(std::lround(a * 255));
      }
    return true;
  } else if (name == "star") {
    auto outer = StarPoints(0.98f, 0.45f, {0, -0.04f});
    auto inner = StarPoints(0.72f, 0.31f, {0, -0.04f});
    // Captured by value, since the layers are drawn after this block has ended and its points are
    // gone. Taking 0.02 off the distance grows the star by that much and rounds its tips.
    L.push_back({[outer](Vector2 p) { return Polygon(p, outer) - 0.02f; }, kGoldDark});
    L.push_back({[inner](Vector2 p) { return Polygon(p, inner) - 0.03f; }, kGold});
    // max keeps what lies in both shapes: the inner star and the half-plane above y = 0.05, as a
    // highlight.
    L.push_back({[inner](Vector2 p) { return std::max(Polygon(p, inner) - 0.03f, -(p.y - 0.05f)); }, kGoldLight});
  } else if (name == "coin") {
    L.push_back({[](Vector2 p) { return Circle(p, 0.97f); }, kGoldDark});
    L.push_back({[](Vector2 p) { return Circle(p, 0.8f); }, kGold});
    L.push_back({[](Vector2 p) { return std::max(Circle(p, 0.8f), -(p.y + p.x * 0.3f - 0.05f)); }, kGoldLight});
    auto star = StarPoints(0.45f, 0.2f);
    L.push_back({[star](Vector2 p) { return Polygon(p, star); }, kGoldDark});
  } else if (name == "arrow") {
    std::vector<Vector2> v = {{-0.9f, 0.28f}, {0.15f, 0.28f}, {0.15f, 0.75f}, {0.95f, 0.0f},
                              {0.15f, -0.75f}, {0.15f, -0.28f}, {-0.9f, -0.28f}};
    L.push_back({[v](Vector2 p) { return Polygon(p, v) - 0.04f; }, kWhite});
  } else if (name == "heart") {
    L.push_back({[](Vector2 p) { return Heart(p); }, kWhite});
  } else if (name == "lock") {
    L.push_back({[](Vector2 p) {
                   float shackle = std::fabs(Circle(p - Vector2{0, 0.3f}, 0.42f)) - 0.12f;
                   shackle = std::max(shackle, -(p.y - 0.25f));
                   // The legs carry on from the cut ring down to y = 0, inside the body, whose top
                   // is at 0.1, so min joins the parts without a gap.
                   float arms = std::min(Segment(p, {-0.42f, 0.3f}, {-0.42f, 0.0f}, 0.12f),
                                         Segment(p, {0.42f, 0.3f}, {0.42f, 0.0f}, 0.12f));
                   float body = RoundedBox(p - Vector2{0, -0.42f}, {0.75f, 0.52f}, 0.14f);
                   return std::min(std::min(shackle, arms), body);
                 },
                 kWhite});
    // Translucent black darkens the white below to 65 percent and leaves it opaque, so the keyhole
    // is a shade and not a hole.
    L.push_back({[](Vector2 p) {
                   return std::min(Circle(p - Vector2{0, -0.32f}, 0.13f), Segment(p, {0, -0.4f}, {0, -0.65f}, 0.06f));
                 },
                 Color(0, 0, 0, 0.35f)});
  } else if (name == "check") {
    L.push_back({[](Vector2 p) {
                   return std::min(Segment(p, {-0.7f, 0.02f}, {-0.2f, -0.5f}, 0.17f), Segment(p, {-0.2f, -0.5f}, {0.75f, 0.6f}, 0.17f));
                 },
                 kWhite});
  } else if (name == "close") {
    L.push_back({[](Vector2 p) {
                   return std::min(Segment(p, {-0.6f, -0.6f}, {0.6f, 0.6f}, 0.16f), Segment(p, {-0.6f, 0.6f}, {0.6f, -0.6f}, 0.16f));
                 },
                 kWhite});
  } else if (name == "play") {
    std::vector<Vector2> v = {{-0.55f, -0.75f}, {0.8f, 0.0f}, {-0.55f, 0.75f}};
    L.push_back({[v](Vector2 p) { return Polygon(p, v) - 0.08f; }, kWhite});
  } else if (name == "gem") {
    std::vector<Vector2> v = {{-0.9f, 0.3f}, {-0.45f, 0.8f}, {0.45f, 0.8f}, {0.9f, 0.3f}, {0.0f, -0.9f}};
    std::vector<Vector2> top = {{-0.9f, 0.3f}, {-0.45f, 0.8f}, {0.45f, 0.8f}, {0.9f, 0.3f}};
    // The whole outline goes down in light grey first; the white upper facet then covers it from y
    // = 0.3 up.
    L.push_back({[v](Vector2 p) { return Polygon(p, v); }, Color(0.85f, 0.85f, 0.9f)});
    L.push_back({[top](Vector2 p) { return Polygon(p, top); }, kWhite});
  } else if (name == "jet") {
    // A plane seen from above, nose up: white to take the item's colour, its canopy dark.
    std::vector<Vector2> body = {{0.0f, 0.95f},   {0.12f, 0.7f},  {0.14f, 0.2f},  {0.92f, -0.2f}, {0.92f, -0.38f},
                                 {0.14f, -0.3f},  {0.12f, -0.6f}, {0.42f, -0.82f}, {0.42f, -0.95f}, {0.0f, -0.85f},
                                 {-0.42f, -0.95f}, {-0.42f, -0.82f}, {-0.12f, -0.6f}, {-0.14f, -0.3f}, {-0.92f, -0.38f},
                                 {-0.92f, -0.2f}, {-0.14f, 0.2f}, {-0.12f, 0.7f}};
    L.push_back({[body](Vector2 p) { return Polygon(p, body) - 0.02f; }, kWhite});
    L.push_back({[](Vector2 p) { return RoundedBox(p - Vector2{0, 0.42f}, {0.06f, 0.2f}, 0.06f); }, Color(0, 0, 0, 0.45f)});
  } else if (name == "gun") {
    // A gun side on, muzzle right: barrel, body, grip; white to take the item's colour.
    L.push_back({[](Vector2 p) {
                   // Barrel and body overlap from x = -0.25 to 0.25, so min merges them into one
                   // shape.
                   float barrel = RoundedBox(p - Vector2{0.35f, 0.22f}, {0.6f, 0.1f}, 0.05f);
                   float body = RoundedBox(p - Vector2{-0.3f, 0.15f}, {0.55f, 0.25f}, 0.08f);
                   std::vector<Vector2> grip = {{-0.55f, -0.05f}, {-0.2f, -0.05f}, {-0.35f, -0.75f}, {-0.72f, -0.75f}};
                   return std::min({barrel, body, Polygon(p, grip) - 0.04f});
                 },
                 kWhite});
    L.push_back({[](Vector2 p) { return std::fabs(Circle(p - Vector2{-0.12f, -0.18f}, 0.15f)) - 0.04f; }, kWhite});
    L.push_back({[](Vector2 p) { return RoundedBox(p - Vector2{-0.3f, 0.22f}, {0.4f, 0.05f}, 0.03f); }, Color(0, 0, 0, 0.35f)});
  } else {
    return false;
  }
  Rasterise(L, out);
  return true;
}

// Sprite rows run from the top, while OpenGL takes the first row as the bottom one: row 0 of 128
// becomes row 127.
std::vector<unsigned char> TextureRows(const SpriteImage& img) {
  const std::size_t stride = static_cast<std::size_t>(img.size) * 4;
  std::vector<unsigned char> out(img.rgba.size());
  for (int y = 0; y < img.size; ++y)
    std::copy_n(img.rgba.begin() + static_cast<std::ptrdiff_t>(y * stride), stride,
                out.begin() + static_cast<std::ptrdiff_t>((img.size - 1 - y) * stride));
  return out;
}

const SpriteCache::Entry* SpriteCache::Get(const std::string& name) {
  auto it = entries_.find(name);
  if (it == entries_.end()) {
    Entry e;
    SpriteImage img;
    // A failure is stored as well, so an unknown name is tried and logged once, and later calls
    // return null straight from the cache.
    e.known = MakeSprite(name, img);
    if (e.known) {
      e.texture.Upload(img.size, img.size, TextureRows(img).data());
      e.border = img.border;
    } else {
      log::Warn("no sprite \"{}\"; drawing a plain rectangle", name);
    }
    it = entries_.emplace(name, std::move(e)).first;
  }
  return it->second.known ? &it->second : nullptr;
}

}  // namespace sg::render

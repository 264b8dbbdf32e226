/*
 * Reads pattern descriptions from JSON and paints them as two-colour pictures that tile.
 * ParsePatternTexture validates the fields and is handed to the asset store during static
 * initialisation. PatternPixels then asks Coverage, for each pixel centre, how much of the second
 * colour to mix into the first. Each pattern repeats a whole number of times across the unit
 * square, which is what makes opposite edges meet.
 */
#include "render/textures.h"

#include <cmath>
#include <cstdint>

namespace sg::render {
namespace {

// The parser accepts just these names. Coverage treats a name it does not test for as camo, so a
// new entry needs its own branch there.
constexpr const char* kPatterns[] = {"stripes", "checker", "dots", "chevron", "camo"};

float Fract(float v) { return v - std::floor(v); }

// A smooth value noise that wraps every `period` cells, so the picture tiles.
float Hash(int x, int y) {
  // Unsigned arithmetic, because the products are meant to wrap on overflow, which is undefined
  // for signed integers.
  std::uint32_t h = static_cast<std::uint32_t>(x) * 374761393u + static_cast<std::uint32_t>(y) * 668265263u;
  h = (h ^ (h >> 13)) * 1274126177u;
  return static_cast<float>((h ^ (h >> 16)) & 0xffffu) / 65535.0f;
}
float Noise(float u, float v, int period) {
  float x = u * static_cast<float>(period), y = v * static_cast<float>(period);
  int x0 = static_cast<int>(std::floor(x)), y0 = static_cast<int>(std::floor(y));
  float fx = x - static_cast<float>(x0), fy = y - static_cast<float>(y0);
  // Wraps lattice coordinates: with period 4, column 4 reads column 0, so the right edge continues
  // into the left. Adding period handles negative indices.
  auto at = [period](int i, int j) { return Hash(((i % period) + period) % period, ((j % period) + period) % period); };
  // Easing flattens the slope at lattice points, so neighbouring cells join without a crease.
  float sx = fx * fx * (3 - 2 * fx), sy = fy * fy * (3 - 2 * fy);
  float a = at(x0, y0) + (at(x0 + 1, y0) - at(x0, y0)) * sx;
  float b = at(x0, y0 + 1) + (at(x0 + 1, y0 + 1) - at(x0, y0 + 1)) * sx;
  return a + (b - a) * sy;
}

// How much of the pattern colour a point of the unit square takes, 0 to 1.
float Coverage(const std::string& pattern, float u, float v) {
  if (pattern == "stripes") return Fract((u + v) * 2) < 0.32f ? 1.0f : 0.0f;
  // Four cells per side, an even number, keeps the colours alternating across the seam. At (0.3,
  // 0.1) the sum is 1 + 0, odd, so coverage is 0.
  if (pattern == "checker") return (static_cast<int>(u * 4) + static_cast<int>(v * 4)) % 2 == 0 ? 1.0f : 0.0f;
  if (pattern == "dots") {
    float dx = Fract(u * 4) - 0.5f, dy = Fract(v * 4) - 0.5f;
    // 0.09 is 0.3 squared: the dot's radius is 0.3 of its cell.
    return dx * dx + dy * dy < 0.09f ? 1.0f : 0.0f;
  }
  // The absolute value folds u into a zigzag that shifts the bands up and down.
  if (pattern == "chevron") return Fract(v * 3 + std::fabs(Fract(u * 2) - 0.5f) * 1.5f) < 0.35f ? 1.0f : 0.0f;
  // camo: two octaves of blobs.
  float n = 0.65f * Noise(u, v, 4) + 0.35f * Noise(u, v, 8);
  return n > 0.52f ? 1.0f : 0.0f;
}

// The constant exists for its initialiser's side effect, the registration.
const bool kKind = AssetStore::AddStandardKind([](AssetStore& store) {
  store.RegisterKind<PatternTexture>(ParsePatternTexture);
});

}  // namespace

// Returns an error message, or an empty string on success. Absent keys keep the value t came with,
// and an error can leave t partly filled; "comment" is accepted and ignored.
std::string ParsePatternTexture(const Json& j, PatternTexture& t) {
  if (!j.is_object()) return "expected an object";
  for (auto it = j.begin(); it != j.end(); ++it) {
    const std::string& k = it.key();
    if (k != "pattern" && k != "color" && k != "color2" && k != "size" && k != "tiling" && k != "comment")
      return "unknown key \"" + k + "\"";
  }
  if (j.contains("pattern")) {
    if (!j["pattern"].is_string()) return "pattern: expected a name";
    t.pattern = j["pattern"].get<std::string>();
    bool known = false;
    for (const char* p : kPatterns) known = known || t.pattern == p;
    if (!known) return "pattern: unknown pattern \"" + t.pattern + "\"";
  }
  if (auto err = ReadAssetColor(j, "color", t.color); !err.empty()) return err;
  if (auto err = ReadAssetColor(j, "color2", t.color2); !err.empty()) return err;
  if (j.contains("size")) {
    // The type test comes first, so a fraction such as 64.5 is rejected instead of being cut to
    // 64.
    if (!j["size"].is_number_integer() || j["size"].get<long long>() < 8 || j["size"].get<long long>() > 256)
      return "size: expected a whole number from 8 to 256";
    t.size = j["size"].get<int>();
  }
  if (j.contains("tiling")) {
    if (!j["tiling"].is_number() || !(j["tiling"].get<double>() > 0) || j["tiling"].get<double>() > 100)
      return "tiling: expected a number above 0 and at most 100";
    t.tiling = j["tiling"].get<float>();
  }
  return {};
}

std::vector<unsigned char> PatternPixels(const PatternTexture& t) {
  const int n = t.size;
  std::vector<unsigned char> px(static_cast<std::size_t>(n) * static_cast<std::size_t>(n) * 4);
  // Clamped before the conversion, since a component above 1 would not fit in a byte.
  auto byte = [](float c) { return static_cast<unsigned char>(std::lround(Mathf::Clamp01(c) * 255)); };
  for (int y = 0; y < n; ++y)
    for (int x = 0; x < n; ++x) {
      // Pixel centres, so that the picture's last column meets its first.
      float u = (static_cast<float>(x) + 0.5f) / static_cast<float>(n), v = (static_cast<float>(y) + 0.5f) / static_cast<float>(n);
      float k = Coverage(t.pattern, u, v);
      unsigned char* p = &px[(static_cast<std::size_t>(y) * static_cast<std::size_t>(n) + static_cast<std::size_t>(x)) * 4];
      // Linear mix: k = 0 gives color, k = 1 gives color2.
      p[0] = byte(t.color.r + (t.color2.r - t.color.r) * k);
      p[1] = byte(t.color.g + (t.color2.g - t.color.g) * k);
      p[2] = byte(t.color.b + (t.color2.b - t.color.b) * k);
      p[3] = 255;
    }
  return px;
}

}  // namespace sg::render

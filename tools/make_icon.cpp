// Draws the game's icon (a swarm of rockets flying up through a ring gate on a dusk sky) and
// writes it as PNGs at the sizes given, into DIR/<n>x<n>/apps/NAME.png, the layout of an icon
// theme. Procedural, so every size is drawn at its own resolution rather than scaled.
//
//   sg_make_icon DIR NAME SIZE...
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wunused-function"
#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STB_IMAGE_WRITE_STATIC
#include <stb_image_write.h>
#pragma GCC diagnostic pop

namespace {

struct Rgba {
  float r = 0, g = 0, b = 0, a = 0;
};

Rgba Mix(Rgba a, Rgba b, float t) {
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

// Paints c over d.
Rgba Over(Rgba d, Rgba c) {
  float a = c.a + d.a * (1 - c.a);
  if (a <= 0) return {};
  auto ch = [&](float s, float t) { return (s * c.a + t * d.a * (1 - c.a)) / a; };
  return {ch(c.r, d.r), ch(c.g, d.g), ch(c.b, d.b), a};
}

// Signed distance to a rounded box centred at the origin (negative inside).
float RoundedBox(float x, float y, float half, float radius) {
  float qx = std::fabs(x) - half + radius, qy = std::fabs(y) - half + radius;
  float out = std::hypot(std::max(qx, 0.0f), std::max(qy, 0.0f));
  return out + std::min(std::max(qx, qy), 0.0f) - radius;
}

// The icon at one point of the unit square (x right, y down, 0..1).
Rgba Shade(float x, float y) {
  Rgba px;
  const float cx = x - 0.5f, cy = y - 0.5f;
  if (RoundedBox(cx, cy, 0.47f, 0.11f) > 0) return px;
  // Sky: deep blue at the top to a warm dusk at the bottom.
  px = Mix(Rgba{0.08f, 0.12f, 0.36f, 1}, Rgba{0.95f, 0.45f, 0.30f, 1}, std::clamp(y * 1.1f - 0.05f, 0.0f, 1.0f));

  // The gate: an ellipse ring seen from behind the swarm. Its far half is drawn before the
  // rockets, its near half after, so the swarm flies through it.
  const float gx = 0.5f, gy = 0.40f, rx = 0.34f, ry = 0.14f, thick = 0.07f;
  auto ring = [&](bool nearHalf) {
    float ex = (x - gx) / rx, ey = (y - gy) / ry;
    float d = (std::sqrt(ex * ex + ey * ey) - 1) * std::min(rx, ry);
    if (std::fabs(d) < thick * 0.5f && ((y > gy) == nearHalf)) {
      float shine = 0.75f + 0.25f * std::cos((x - gx) / rx * 1.4f);
      px = Over(px, Rgba{1.0f * shine, 0.80f * shine, 0.15f * shine, 1});
    }
  };
  ring(false);

  // Three rockets in a V, the leader highest; drawn large so that they still read at 16 px.
  const float rockets[][2] = {{0.50f, 0.44f}, {0.25f, 0.66f}, {0.75f, 0.66f}};
  const float k = 1.7f;  // rocket scale
  for (const auto& r : rockets) {
    float lx = (x - r[0]) / k, ly = (y - r[1]) / k;
    // Flame under the body.
    float fy = (ly - 0.075f) / 0.07f;
    if (fy > 0 && fy < 1 && std::fabs(lx) < 0.028f * (1 - fy)) px = Over(px, Rgba{1.0f, 0.85f - 0.5f * fy, 0.2f, 1 - fy * 0.6f});
    // Body: a capsule with a pointed nose.
    float body = std::fabs(lx) - 0.03f * std::clamp((ly + 0.09f) / 0.05f, 0.0f, 1.0f);
    if (body < 0 && ly > -0.09f && ly < 0.075f) {
      Rgba hull = lx < 0 ? Rgba{0.96f, 0.97f, 1.0f, 1} : Rgba{0.72f, 0.76f, 0.86f, 1};
      if (ly < -0.045f) hull = Rgba{0.90f, 0.18f, 0.20f, 1};  // red nose
      px = Over(px, hull);
    }
    // Fins.
    if (ly > 0.035f && ly < 0.08f && std::fabs(lx) < 0.03f + (ly - 0.035f) * 0.6f && std::fabs(lx) > 0.02f)
      px = Over(px, Rgba{0.90f, 0.18f, 0.20f, 1});
  }
  ring(true);
  return px;
}

std::vector<unsigned char> Draw(int size) {
  // Small sizes get more samples per pixel so thin shapes stay smooth.
  const int ss = size <= 64 ? 8 : 4;
  std::vector<unsigned char> out(static_cast<std::size_t>(size) * size * 4);
  for (int py = 0; py < size; ++py)
    for (int px = 0; px < size; ++px) {
      float r = 0, g = 0, b = 0, a = 0;
      for (int sy = 0; sy < ss; ++sy)
        for (int sx = 0; sx < ss; ++sx) {
          Rgba c = Shade((static_cast<float>(px) + (static_cast<float>(sx) + 0.5f) / ss) / static_cast<float>(size),
                         (static_cast<float>(py) + (static_cast<float>(sy) + 0.5f) / ss) / static_cast<float>(size));
          // Averaged premultiplied, so edges blend with no dark fringe.
          r += c.r * c.a;
          g += c.g * c.a;
          b += c.b * c.a;
          a += c.a;
        }
      const float n = static_cast<float>(ss * ss);
      unsigned char* o = &out[(static_cast<std::size_t>(py) * size + px) * 4];
      auto byte = [](float v) { return static_cast<unsigned char>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255)); };
      o[0] = byte(a > 0 ? r / a : 0);
      o[1] = byte(a > 0 ? g / a : 0);
      o[2] = byte(a > 0 ? b / a : 0);
      o[3] = byte(a / n);
    }
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) {
    std::fprintf(stderr, "usage: sg_make_icon DIR NAME SIZE...\n");
    return 2;
  }
  namespace fs = std::filesystem;
  for (int i = 3; i < argc; ++i) {
    int size = std::atoi(argv[i]);
    if (size < 8 || size > 1024) {
      std::fprintf(stderr, "sg_make_icon: bad size %s\n", argv[i]);
      return 2;
    }
    std::string n = std::to_string(size);
    fs::path dir = fs::path(argv[1]) / (n + "x" + n) / "apps";
    std::error_code ec;
    fs::create_directories(dir, ec);
    std::string file = (dir / (std::string(argv[2]) + ".png")).string();
    std::vector<unsigned char> px = Draw(size);
    if (!stbi_write_png(file.c_str(), size, size, 4, px.data(), size * 4)) {
      std::fprintf(stderr, "sg_make_icon: cannot write %s\n", file.c_str());
      return 1;
    }
  }
  return 0;
}

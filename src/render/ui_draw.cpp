/*
 * Draws the UI in passes: screen canvases, world canvases with their world texts, and the ads
 * service's full-screen overlay. Everything ends as quads or triangles in the shared batch, where
 * a texture is set before the shapes that use it, so paint order is simply call order. Root
 * canvases are filtered and sorted, then each object tree is walked parent first, with boxes kept
 * as four corners so that rotated and scaled elements follow the same path as upright ones.
 * Positions inside a box are fractions from its bottom-left corner. The overlay's layout is
 * computed by one function for both drawing and presses, so what is seen and what is hit stay in
 * step.
 */
#include "render/ui_draw.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <unordered_map>

#include "platform/ads_service.h"
#include "platform/camera.h"
#include "platform/game_object.h"
#include "platform/particles.h"
#include "platform/ui.h"
#include "platform/ui_widgets.h"
#include "platform/world.h"
#include "render/batch.h"
#include "render/effects.h"
#include "render/renderer.h"
#include "render/scene_walk.h"
#include "render/sprites.h"
#include "render/text.h"

namespace sg::render {
namespace {

// Corners of a rectangle: bottom-left, top-left, top-right, bottom-right (as the UI model
// gives them), in pixels on a screen canvas or world units on a world canvas.
struct Corners {
  Vector3 c[4];
  // Reads three corners and treats the shape as a parallelogram; c[2] has no say. Fractions
  // outside 0 to 1 extend past the box, which text larger than its box relies on.
  Vector3 At(float s, float t) const { return c[0] + (c[3] - c[0]) * s + (c[1] - c[0]) * t; }
  float width() const { return (c[3] - c[0]).magnitude(); }
  float height() const { return (c[1] - c[0]).magnitude(); }
};

Corners FromArray(const std::array<Vector3, 4>& a) { return {{a[0], a[1], a[2], a[3]}}; }

Color Mul(Color a, Color b) { return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a}; }

// A sub-rectangle of the corners in their own fractions, with its texture coordinates.
void SubQuad(Batch& b, const Corners& q, float s0, float t0, float s1, float t1, Vector2 uv0, Vector2 uv1, Color c) {
  // The vertices go round the edge from bottom-left to bottom-right, which is not the order
  // Corners stores them in.
  b.Quad({q.At(s0, t0), {uv0.x, uv0.y}, c}, {q.At(s1, t0), {uv1.x, uv0.y}, c}, {q.At(s1, t1), {uv1.x, uv1.y}, c},
         {q.At(s0, t1), {uv0.x, uv1.y}, c});
}

// Nine slices: the corners keep their size (border local units), the edges and middle stretch.
void Sliced(Batch& b, const Corners& q, float w, float h, float border, float uvBorder, Color c) {
  // Each border becomes a share of its side, capped at half so that opposite corners never
  // overlap: a border of 40 on a width of 200 gives 0.2, on a width of 60 it gives 0.5 and the
  // middle column vanishes. A zero side gets a zero share instead of a division by zero.
  float bs = w > 0 ? std::min(0.5f, border / w) : 0.0f, bt = h > 0 ? std::min(0.5f, border / h) : 0.0f;
  float s[4] = {0, bs, 1 - bs, 1}, t[4] = {0, bt, 1 - bt, 1};
  // One set of cuts serves both texture directions, since sprites are square.
  float u[4] = {0, uvBorder, 1 - uvBorder, 1};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) SubQuad(b, q, s[i], t[j], s[i + 1], t[j + 1], {u[i], u[j]}, {u[i + 1], u[j + 1]}, c);
}

// Where a ray from c at angle a (radians, unit rectangle coordinates) leaves [0,1]².
Vector2 ExitPoint(Vector2 c, float a) {
  // Finds the nearest side the ray meets: from (0.5, 0.5) at angle 0 the right side is 0.5 away,
  // giving (1, 0.5).
  Vector2 d{std::cos(a), std::sin(a)};
  float t = 1e9f;
  // Components near zero are skipped because the sine of a rounded pi is not quite zero. For a
  // pivot on the bottom side, such a trace of downward motion would otherwise end the ray at the
  // pivot itself.
  if (d.x > 1e-7f) t = std::min(t, (1 - c.x) / d.x);
  if (d.x < -1e-7f) t = std::min(t, -c.x / d.x);
  if (d.y > 1e-7f) t = std::min(t, (1 - c.y) / d.y);
  if (d.y < -1e-7f) t = std::min(t, -c.y / d.y);
  Vector2 p = c + d * t;
  // Rounding can carry the point slightly past the side; the clamp puts it back on the rectangle.
  return {Mathf::Clamp01(p.x), Mathf::Clamp01(p.y)};
}

// Builds a fan of triangles from a pivot to points on the rectangle's outline, covering the filled
// part of the sweep. Angles are taken in the unit square, so on a stretched box they stretch along
// with it.
void RadialFill(Batch& b, const Corners& q, const Image& img, Vector2 uv0, Vector2 uv1, Color col) {
  float fill = Mathf::Clamp01(img.fillAmount());
  if (fill <= 0) return;
  const float pi = Mathf::PI;
  // The second remainder brings negative origins into 0 to 3 as well: -1 becomes 3.
  int o = ((img.fillOrigin % 4) + 4) % 4;
  Vector2 centre{0.5f, 0.5f};
  float start, sweep;
  float dir = img.fillClockwise ? -1.0f : 1.0f;  // angles grow counter-clockwise (y up)
  if (img.fillMethod == FillMethod::Radial360) {
    const float starts[4] = {-pi / 2, 0, pi / 2, pi};  // bottom, right, top, left
    start = starts[o];
    sweep = 2 * pi;
  } else {
    // Half and quarter fills pivot on an edge or corner and sweep across the rectangle,
    // starting from one side of the inward direction.
    bool half = img.fillMethod == FillMethod::Radial180;
    const Vector2 halfC[4] = {{0.5f, 0}, {0, 0.5f}, {0.5f, 1}, {1, 0.5f}};  // bottom, left, top, right
    // The angle from each pivot straight into the rectangle, in the same order as the pivots
    // above.
    const float halfN[4] = {pi / 2, 0, -pi / 2, pi};
    const Vector2 quarterC[4] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};  // bottom-left, top-left, top-right, bottom-right
    const float quarterN[4] = {pi / 4, -pi / 4, -3 * pi / 4, 3 * pi / 4};
    centre = half ? halfC[o] : quarterC[o];
    sweep = half ? pi : pi / 2;
    float inward = half ? halfN[o] : quarterN[o];
    // Half the sweep lies on either side of the inward direction. A clockwise half fill from the
    // bottom has inward pi/2 and starts at pi/2 + pi/2 = pi, so it runs from the left, over the
    // top, to the right.
    start = inward - dir * sweep / 2;
  }
  const float reach = sweep * fill;
  // About 48 steps make a full turn, and small fills still get at least two.
  const int steps = std::max(2, static_cast<int>(std::ceil(48 * reach / (2 * pi))));
  // Progress along the sweep of every sample, with the rectangle's corners so edges stay straight.
  std::vector<float> progress;
  for (int i = 0; i <= steps; ++i) progress.push_back(reach * static_cast<float>(i) / static_cast<float>(steps));
  // A triangle spanning a corner of the rectangle would cut it off, so every corner inside the
  // filled sweep becomes a sample too.
  for (Vector2 k : {Vector2{0, 0}, Vector2{0, 1}, Vector2{1, 1}, Vector2{1, 0}}) {
    Vector2 d = k - centre;
    // A quarter fill pivots on a corner, and that corner has no direction from itself.
    if (d.magnitude() < 1e-6f) continue;
    float a = std::atan2(d.y, d.x);
    // Turns the corner's angle into distance travelled from the start; adding 4 pi keeps the value
    // positive before the remainder. For a clockwise full turn from the bottom, the bottom-left
    // corner is at -3pi/4 and the start at -pi/2, giving pi/4, an eighth of the turn.
    float p = std::fmod((a - start) * dir + 4 * pi, 2 * pi);
    // The two ends are already samples, so corners that coincide with them are left out.
    if (p > 1e-5f && p < reach - 1e-5f) progress.push_back(p);
  }
  // The corners were appended after the even samples, and the fan needs its points in sweep order.
  std::sort(progress.begin(), progress.end());
  auto uvAt = [&](Vector2 p) { return Vector2{uv0.x + (uv1.x - uv0.x) * p.x, uv0.y + (uv1.y - uv0.y) * p.y}; };
  BatchVertex cv{q.At(centre.x, centre.y), uvAt(centre), col};
  // This is the point for progress 0, which is why the loop starts at sample 1.
  Vector2 prev = ExitPoint(centre, start);
  for (std::size_t i = 1; i < progress.size(); ++i) {
    Vector2 next = ExitPoint(centre, start + dir * progress[i]);
    b.Triangle(cv, {q.At(prev.x, prev.y), uvAt(prev), col}, {q.At(next.x, next.y), uvAt(next), col});
    prev = next;
  }
}

// Text sizes a world text is rasterised at: a text that changes size on screen is redrawn
// only when it crosses a step.
int RasterStep(float px) {
  // Rounds up, so a texture is normally shrunk rather than enlarged: 33 gives 40. Beyond 200 the
  // size stays at 200 and the text is magnified.
  static const int steps[] = {8, 10, 12, 14, 16, 20, 24, 28, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 200};
  for (int s : steps)
    if (px <= static_cast<float>(s)) return s;
  return 200;
}

// Walks one canvas. The tints map lives for the whole walk, so a tint noted at a button also
// reaches its graphic on a child visited later. A null view means a screen canvas and switches off
// the distance-based text sizing.
struct Drawer {
  UiContext& ui;
  std::unordered_map<const Graphic*, Color> tints;
  const View* view = nullptr;  // world canvases: the camera they are seen from

  // Box size per layout unit, taken from the width, from the height when there is no width, and 1
  // for an empty rectangle.
  float PxPerUnit(const Corners& q, const Rect& r) const {
    return r.width > 0 ? q.width() / r.width : (r.height > 0 ? q.height() / r.height : 1.0f);
  }

  // Texture pixels per unit of a box: a screen canvas's boxes are in pixels already; a world
  // canvas's are in world units, drawn at about the size they show on screen.
  float PxPerBoxUnit(const Corners& box) const {
    if (!view) return 1;
    // Depth is measured along the camera's forward direction and held to at least 0.5, so a canvas
    // at or behind the camera does not ask for enormous or negative text sizes.
    float dist = std::max(0.5f, Vector3::Dot(box.At(0.5f, 0.5f) - view->position, view->rotation * Vector3::forward()));
    // With a height of 1000, a vertical projection scale of 2 and a distance of 10, one world unit
    // covers 1000 * 2 * 0.5 / 10 = 100 pixels. An orthographic view ignores distance.
    return static_cast<float>(ui.height) * std::fabs(view->projection.m[1][1]) * 0.5f / (view->orthographic ? 1.0f : dist);
  }

  void DrawImage(const Image& img, const Corners& box, const Rect& local, Color col) {
    if (col.a <= 0.002f) return;
    Corners q = box;
    const SpriteCache::Entry* sp = img.sprite.empty() ? nullptr : ui.sprites.Get(img.sprite);
    ui.batch.SetTexture(sp ? sp->texture.id() : 0);
    if (img.preserveAspect && sp && local.width > 0 && local.height > 0) {
      // Sprites are square: the largest centred square.
      float w = local.width, h = local.height;
      // A box of 200 by 100 gets a side of 100, so s0 is 0.25 and t0 is 0: the middle half of the
      // width at full height.
      float side = std::min(w, h);
      float s0 = (1 - side / w) / 2, t0 = (1 - side / h) / 2;
      Corners sq{{box.At(s0, t0), box.At(s0, 1 - t0), box.At(1 - s0, 1 - t0), box.At(1 - s0, t0)}};
      q = sq;
    }
    // Filled images are handled before the sliced case, so a sprite with a border is cut by its
    // fill and not sliced.
    if (img.type == ImageType::Filled) {
      float f = Mathf::Clamp01(img.fillAmount());
      if (img.fillMethod == FillMethod::Horizontal) {
        // The texture is cut by the same share as the box, so the picture is uncovered rather than
        // squeezed. Origin 1 fills from the right: at 0.3 both run from 0.7 to 1.
        if (img.fillOrigin == 1) SubQuad(ui.batch, q, 1 - f, 0, 1, 1, {1 - f, 0}, {1, 1}, col);
        else SubQuad(ui.batch, q, 0, 0, f, 1, {0, 0}, {f, 1}, col);
      } else if (img.fillMethod == FillMethod::Vertical) {
        if (img.fillOrigin == 1) SubQuad(ui.batch, q, 0, 1 - f, 1, 1, {0, 1 - f}, {1, 1}, col);
        else SubQuad(ui.batch, q, 0, 0, 1, f, {0, 0}, {1, f}, col);
      } else {
        RadialFill(ui.batch, q, img, {0, 0}, {1, 1}, col);
      }
      return;
    }
    if (sp && sp->border > 0) {
      // Panels keep round corners of a fixed size, however they are stretched.
      float border = std::min({40.0f, local.width / 2, local.height / 2});
      Sliced(ui.batch, q, std::max(local.width, 1e-3f), std::max(local.height, 1e-3f), border, sp->border, col);
      return;
    }
    SubQuad(ui.batch, q, 0, 0, 1, 1, {0, 0}, {1, 1}, col);
  }

  // Chooses a raster size, fetches the texture and places it by anchor. Three scales meet here:
  // layout units for font sizes, box units for the corners and texture pixels for the rendered
  // text; ppu and k convert between them.
  void DrawTextIn(const std::string& s, const Corners& box, const Rect& local, int fontSize, bool bold, TextAnchor anchor,
                  bool wrap, bool bestFit, int minSize, int maxSize, Color col, bool outline, Color outlineCol) {
    if (s.empty() || col.a <= 0.002f) return;
    const float ppu = PxPerUnit(box, local);  // box units per layout unit
    float k = PxPerBoxUnit(box);             // texture pixels per box unit
    auto pixels = [&](int size) { return std::max(1, static_cast<int>(std::lround(static_cast<float>(size) * ppu * k))); };
    TextStyle st;
    st.bold = bold;
    // The anchor's value is read as a row-by-row 3 by 3 grid: 5 gives column 2 and row 1, right
    // and middle.
    int a = static_cast<int>(anchor);
    int col3 = a % 3, row = a / 3;  // 0 left/upper, 1 centre/middle, 2 right/lower
    st.align = col3 == 0 ? TextStyle::Align::Left : col3 == 1 ? TextStyle::Align::Center : TextStyle::Align::Right;
    int size = fontSize;
    if (bestFit) {
      // The largest size in range whose text fits the box.
      int lo = std::max(1, minSize), hi = std::max(lo, maxSize), best = lo;
      // Binary search, which counts on larger sizes taking more room. The result starts at the
      // minimum, so that size is used even when nothing fits.
      while (lo <= hi) {
        int mid = (lo + hi) / 2;
        TextStyle t = st;
        t.pixelSize = pixels(mid);
        t.wrapWidth = wrap ? std::max(1, static_cast<int>(std::floor(box.width() * k))) : 0;
        int w = 0, h = 0;
        ui.texts.Measure(s, t, w, h);
        // One pixel of slack absorbs the rounding of sizes to whole pixels.
        if (w <= box.width() * k + 1 && h <= box.height() * k + 1) best = mid, lo = mid + 1;
        else hi = mid - 1;
      }
      size = best;
    }
    st.pixelSize = pixels(size);
    // After snapping the raster size, k must be worked out again, or the text would jump in size
    // at each step. With size 20 and ppu 0.01, a k of 165 gives 33 pixels; that snaps to 40 and k
    // becomes 40 / 0.2 = 200.
    if (view && size > 0) {
      st.pixelSize = RasterStep(static_cast<float>(st.pixelSize));
      k = static_cast<float>(st.pixelSize) / (static_cast<float>(size) * ppu);
    }
    st.wrapWidth = wrap ? std::max(1, static_cast<int>(std::floor(box.width() * k))) : 0;
    // The outline is 7% of the glyph size and at least one pixel: 40 gives 3.
    if (outline) st.outline = std::max(1, static_cast<int>(std::lround(st.pixelSize * 0.07f)));
    const TextCache::Entry* e = ui.texts.Get(s, st);
    if (!e) return;
    float bw = std::max(box.width(), 1e-3f) * k, bh = std::max(box.height(), 1e-3f) * k;
    float tw = static_cast<float>(e->width) / bw, th = static_cast<float>(e->height) / bh;  // shares of the box
    float ax = col3 * 0.5f, ay = 1.0f - row * 0.5f;
    // The free share of the box is split by the anchor: text half as wide as the box starts at 0.5
    // when right-aligned. For text wider than its box the free share is negative, so centred text
    // spills out equally on both sides.
    float s0 = ax * (1 - tw), t0 = ay * (1 - th);
    // The outline goes first so that the glyphs cover its inside. Its alpha is multiplied by the
    // text's, so both fade together.
    if (e->outline.id()) {
      ui.batch.SetTexture(e->outline.id());
      SubQuad(ui.batch, box, s0, t0, s0 + tw, t0 + th, {0, 0}, {1, 1}, Color(outlineCol.r, outlineCol.g, outlineCol.b, outlineCol.a * col.a));
    }
    ui.batch.SetTexture(e->fill.id());
    SubQuad(ui.batch, box, s0, t0, s0 + tw, t0 + th, {0, 0}, {1, 1}, col);
  }

  Color Tinted(const Graphic& g) {
    Color c = g.DrawColor();
    auto it = tints.find(&g);
    return it == tints.end() ? c : Mul(c, it->second);
  }

  // Draws an object and then its children in order, so later siblings and deeper objects land on
  // top. An inactive object hides its whole subtree.
  void Visit(GameObject& go) {
    if (!go.activeSelf()) return;
    // A separate pass before drawing, because a button may come after its own graphic in the
    // component list.
    for (auto& comp : go.components())
      if (auto* b = dynamic_cast<Button*>(comp.get()); b && b->enabled())
        if (Graphic* g = b->graphic()) tints[g] = b->CurrentTint();
    Rect local = UiRectOf(go);
    bool haveCorners = false;
    Corners box;
    // The corners are computed on first use and then reused, so objects that draw nothing skip the
    // work. The result refers to the shared box; code that shifts corners must copy it first, as
    // the outline branch does.
    auto corners = [&]() -> const Corners& {
      if (!haveCorners) {
        if (auto* rt = go.GetComponent<RectTransform>()) box = FromArray(rt->GetWorldCorners());
        else {
          // Without a RectTransform, the local rectangle is carried through the object's matrix in
          // the same corner order.
          const Matrix4x4& m = go.transform().localToWorldMatrix();
          box = {{m.MultiplyPoint3x4({local.x, local.y, 0}), m.MultiplyPoint3x4({local.x, local.y + local.height, 0}),
                  m.MultiplyPoint3x4({local.x + local.width, local.y + local.height, 0}),
                  m.MultiplyPoint3x4({local.x + local.width, local.y, 0})}};
        }
        haveCorners = true;
      }
      return box;
    };
    for (auto& comp : go.components()) {
      if (!comp->enabled()) continue;
      if (auto* img = dynamic_cast<Image*>(comp.get())) {
        Color c = Tinted(*img);
        if (auto* ol = go.GetComponent<Outline>(); ol && ol->enabled()) {
          // A shadow-like copy under the image, offset by the effect distance.
          Corners sh = corners();
          float ppu = PxPerUnit(sh, local);
          // The offset is in layout units along the box's own sides, so the copy follows the
          // element's rotation and scale.
          Vector3 off = (sh.c[3] - sh.c[0]).normalized() * (ol->effectDistance.x * ppu) +
                        (sh.c[1] - sh.c[0]).normalized() * (ol->effectDistance.y * ppu);
          for (auto& p : sh.c) p += off;
          DrawImage(*img, sh, local, Color(ol->effectColor.r, ol->effectColor.g, ol->effectColor.b, ol->effectColor.a * c.a));
        }
        DrawImage(*img, corners(), local, c);
      } else if (auto* ps = dynamic_cast<ParticleSystem*>(comp.get()); ps && !view) {
        // World canvases' systems are drawn with the world's effects.
        DrawScreenParticles(ui.batch, ui.sprites, *ps);
      } else if (auto* txt = dynamic_cast<Text*>(comp.get())) {
        Color c = Tinted(*txt);
        auto* ol = go.GetComponent<Outline>();
        bool outline = txt->outline || (ol && ol->enabled());
        // The text's own outline setting takes precedence over an Outline component's colour.
        Color oc = txt->outline ? txt->outlineColor : (ol ? ol->effectColor : Color::black());
        DrawTextIn(txt->text, corners(), local, txt->fontSize, txt->bold, txt->alignment,
                   txt->horizontalOverflow == HorizontalWrapMode::Wrap, txt->bestFit, txt->minSize, txt->maxSize, c, outline, oc);
      }
    }
    Transform& t = go.transform();
    for (int i = 0; i < t.childCount(); ++i) Visit(t.GetChild(i)->gameObject());
  }
};

// Nested canvases are left out because the walk reaches them through their parents; listing them
// would draw them twice. Equal sorting orders fall back to creation order, which keeps the
// stacking steady from frame to frame.
std::vector<Canvas*> Sorted(const std::vector<Canvas*>& in, bool screen) {
  std::vector<Canvas*> out;
  for (Canvas* c : in)
    if (c->isRootCanvas() && c->isScreenSpace() == screen) out.push_back(c);
  std::stable_sort(out.begin(), out.end(), [](Canvas* a, Canvas* b) {
    if (a->sortingOrder != b->sortingOrder) return a->sortingOrder < b->sortingOrder;
    return a->creationOrder() < b->creationOrder();
  });
  return out;
}

// World texts: a line is characterSize × fontSize / 10 world units tall (fontSize 0 reads 13).
constexpr float kWorldUnitsPerFontUnit = 0.1f;
constexpr int kDefaultWorldFontSize = 13;

void DrawTextMesh(UiContext& ui, const TextMesh& tm, const View& view) {
  if (tm.text.empty() || tm.color.a <= 0.002f) return;
  float fontUnits = static_cast<float>(tm.fontSize > 0 ? tm.fontSize : kDefaultWorldFontSize);
  float lineWorld = tm.characterSize * fontUnits * kWorldUnitsPerFontUnit;
  Vector3 pos = tm.transform().position();
  // The scale matters here just for choosing the raster size; the matrix applies it to the drawn
  // corners.
  float scale = tm.transform().lossyScale().y;
  // Rasterise at about the size it appears, in steps so a moving text is not redrawn each frame.
  float dist = std::max(0.5f, Vector3::Dot(pos - view.position, view.rotation * Vector3::forward()));
  float pxPerWorld = static_cast<float>(ui.height) * std::fabs(view.projection.m[1][1]) * 0.5f / (view.orthographic ? 1.0f : dist);
  float px = lineWorld * std::fabs(scale) * pxPerWorld;
  // Four sizes, so approaching a text causes few redraws: 40 pixels uses 56, and from 96 up
  // everything uses 160.
  int size = px < 28 ? 28 : px < 56 ? 56 : px < 96 ? 96 : 160;
  TextStyle st;
  st.pixelSize = size;
  st.bold = tm.bold;
  st.align = tm.alignment == TextMesh::Alignment::Left    ? TextStyle::Align::Left
             : tm.alignment == TextMesh::Alignment::Right ? TextStyle::Align::Right
                                                          : TextStyle::Align::Center;
  // World texts stand over busy scenery: a soft dark rim keeps them readable on any ground
  // (an Outline on the object picks its colour).
  st.outline = std::max(1, size / 14);
  Color rim(0, 0, 0, 0.4f);
  if (auto* ol = tm.gameObject().GetComponent<Outline>(); ol && ol->enabled()) rim = ol->effectColor;
  const TextCache::Entry* e = ui.texts.Get(tm.text, st);
  if (!e) return;
  // The texture's pixels to the text's own units.
  float unitsPerPx = lineWorld / static_cast<float>(size);
  float w = static_cast<float>(e->width) * unitsPerPx, h = static_cast<float>(e->height) * unitsPerPx;
  int a = static_cast<int>(tm.anchor);
  float ax = (a % 3) * 0.5f, ay = 1.0f - (a / 3) * 0.5f;
  // Puts the anchor point at the object's origin: anchor 7, lower centre, gives x0 = -w / 2 and y0
  // = 0, so the text stands on its position.
  float x0 = -ax * w, y0 = -ay * h;
  const Matrix4x4& m = tm.transform().localToWorldMatrix();
  Corners q{{m.MultiplyPoint3x4({x0, y0, 0}), m.MultiplyPoint3x4({x0, y0 + h, 0}), m.MultiplyPoint3x4({x0 + w, y0 + h, 0}),
             m.MultiplyPoint3x4({x0 + w, y0, 0})}};
  if (e->outline.id()) {
    ui.batch.SetTexture(e->outline.id());
    SubQuad(ui.batch, q, 0, 0, 1, 1, {0, 0}, {1, 1}, Color(rim.r, rim.g, rim.b, rim.a * tm.color.a));
  }
  ui.batch.SetTexture(e->fill.id());
  SubQuad(ui.batch, q, 0, 0, 1, 1, {0, 0}, {1, 1}, tm.color);
}

}  // namespace

void DrawScreenCanvases(const SceneItems& items, UiContext& ui) {
  for (Canvas* c : Sorted(items.canvases, true)) {
    // A fresh Drawer for each canvas, so no tints carry over from one to the next.
    Drawer d{ui, {}};
    d.Visit(c->gameObject());
  }
}

// World texts belong to the in-the-world layer and are drawn before its canvases. Canvases with a
// sorting order above 0 go to the other layer, so each root canvas is drawn in exactly one of the
// two.
void DrawWorldUi(const SceneItems& items, UiContext& ui, const View& view, WorldUiLayer layer) {
  if (layer == WorldUiLayer::InTheWorld)
    for (TextMesh* tm : items.textMeshes) DrawTextMesh(ui, *tm, view);
  for (Canvas* c : Sorted(items.canvases, false)) {
    if ((c->sortingOrder > 0) != (layer == WorldUiLayer::OverTheWorld)) continue;
    Drawer d{ui, {}, &view};
    d.Visit(c->gameObject());
  }
}

// The ads service's screens ---------------------------------------------------------------------

AdsOverlayLayout LayoutAdsOverlay(int width, int height) {
  // Measures are in pixels with y growing upwards. At 540 by 960 the panel is 453.6 wide and
  // min(441.6, 544.3) = 441.6 high.
  AdsOverlayLayout l;
  float w = static_cast<float>(width), h = static_cast<float>(height);
  l.panelW = w * 0.84f;
  l.panelH = std::min(h * 0.46f, l.panelW * 1.2f);
  l.panelX = (w - l.panelW) / 2;
  l.panelY = (h - l.panelH) / 2;
  l.closeSize = std::max(28.0f, l.panelW * 0.12f);
  // A quarter of the button's width and height sticks out past the panel's top-right corner.
  l.closeX = l.panelX + l.panelW - l.closeSize * 0.75f;
  l.closeY = l.panelY + l.panelH - l.closeSize * 0.75f;
  l.starSize = l.panelW * 0.14f;
  l.starGap = l.starSize * 0.15f;
  // Centres five stars and four gaps: 5 * 0.14 + 4 * 0.021 = 0.784 of the panel's width, leaving
  // 0.108 at each side.
  l.starX = l.panelX + (l.panelW - 5 * l.starSize - 4 * l.starGap) / 2;
  l.starY = l.panelY + l.panelH * 0.14f;
  return l;
}

bool AdsOverlayOpen(World& world) {
  auto* ads = world.TryGet<LocalAdsService>();
  return ads && (ads->currentScreen() != AdsScreen::None || ads->showing());
}

// Returns true when the overlay takes the press, even if it hits no control, so an open screen
// blocks what lies beneath. The point must use the same upward pixels as the layout, and the size
// must match the one drawn with.
bool AdsOverlayPress(World& world, Vector2 p, int width, int height) {
  auto* ads = world.TryGet<LocalAdsService>();
  if (!ads) return false;
  if (ads->currentScreen() == AdsScreen::None) return ads->showing().has_value();  // an ad covers the game
  AdsOverlayLayout l = LayoutAdsOverlay(width, height);
  if (l.CloseContains(p)) {
    ads->CloseScreen();
  } else if (ads->currentScreen() == AdsScreen::RateUs && l.StarsContain(p)) {
    ads->RateUsPressed();  // closes the screen
  }
  return true;
}

void DrawAdsOverlay(World& world, UiContext& ui) {
  auto* ads = world.TryGet<LocalAdsService>();
  if (!ads) return;
  auto showing = ads->showing();
  AdsScreen screen = ads->currentScreen();
  // Past this point there is an ad or a screen; an ad is drawn alone and returns early.
  if (!showing && screen == AdsScreen::None) return;
  Batch& b = ui.batch;
  const float W = static_cast<float>(ui.width), H = static_cast<float>(ui.height);
  const float u = W / 540.0f;  // layout unit: a 540-wide picture's pixel
  auto rect = [&](float x, float y, float w, float h, const char* sprite, Color c) {
    const SpriteCache::Entry* sp = sprite ? ui.sprites.Get(sprite) : nullptr;
    b.SetTexture(sp ? sp->texture.id() : 0);
    Corners q{{{x, y, 0}, {x, y + h, 0}, {x + w, y + h, 0}, {x + w, y, 0}}};
    if (sp && sp->border > 0) Sliced(b, q, w, h, std::min({24 * u, w / 2, h / 2}), sp->border, c);
    else SubQuad(b, q, 0, 0, 1, 1, {0, 0}, {1, 1}, c);
  };
  // Centres the text in the given box both ways and wraps it at the box's width; text taller than
  // the box runs over above and below.
  auto text = [&](const std::string& s, float x, float y, float w, float h, int size, Color c, bool bold = true) {
    TextStyle st;
    st.pixelSize = std::max(8, static_cast<int>(std::lround(size * u)));
    st.bold = bold;
    st.wrapWidth = static_cast<int>(w);
    const TextCache::Entry* e = ui.texts.Get(s, st);
    if (!e) return;
    float tx = x + (w - static_cast<float>(e->width)) / 2, ty = y + (h - static_cast<float>(e->height)) / 2;
    b.SetTexture(e->fill.id());
    b.Rect({tx, ty, 0}, {tx + static_cast<float>(e->width), ty + static_cast<float>(e->height), 0}, {0, 0}, {1, 1}, c);
  };

  if (showing) {
    rect(0, 0, W, H, nullptr, Color(0.04f, 0.05f, 0.09f, 0.96f));
    bool rewarded = showing->kind == AdKind::Rewarded;
    text(rewarded ? "Rewarded ad" : "Advertisement", 0, H * 0.62f, W, 60 * u, 34, Color(1, 1, 1));
    float s = 120 * u;
    rect((W - s) / 2, H * 0.45f, s, s, "circle", Color(1, 1, 1, 0.12f));
    rect((W - s * 0.5f) / 2 + 6 * u, H * 0.45f + s * 0.25f, s * 0.5f, s * 0.5f, "play", Color(1, 1, 1, 0.9f));
    // Rounds up so the count reaches 0 only when the time is up: 2.1 seconds shows 3.
    int secs = static_cast<int>(std::ceil(std::max(0.0, showing->secondsLeft)));
    text(rewarded ? "Watch to the end for your reward · " + std::to_string(secs) : "Closes in " + std::to_string(secs), 0,
         H * 0.36f, W, 40 * u, 20, Color(0.8f, 0.85f, 0.95f), false);
    return;
  }
  rect(0, 0, W, H, nullptr, Color(0.05f, 0.07f, 0.12f, 0.6f));
  AdsOverlayLayout l = LayoutAdsOverlay(ui.width, ui.height);
  // The shadow is the same panel shifted down, drawn first so that its lower edge shows.
  rect(l.panelX, l.panelY - 6 * u, l.panelW, l.panelH, "rounded", Color(0, 0, 0, 0.25f));
  rect(l.panelX, l.panelY, l.panelW, l.panelH, "rounded", Color(0.98f, 0.98f, 1));
  const char* title = "";
  std::string body;
  switch (screen) {
    case AdsScreen::PrivacySettings:
      title = "Privacy settings";
      body = "Choose how your data is used to show ads. You can change this at any time in the settings.";
      break;
    case AdsScreen::PrivacyPolicy:
      title = "Privacy policy";
      body = "We keep your progress on this device. Ads and analytics receive only what they need to work.";
      break;
    case AdsScreen::TermsOfUse:
      title = "Terms of use";
      body = "Play fair and have fun. Purchases and rewards apply to this game only.";
      break;
    case AdsScreen::RateUs:
      title = "Enjoying the game?";
      body = "Tap a star to rate us!";
      break;
    // Not reached: without an ad, None has already returned above.
    case AdsScreen::None:
      break;
  }
  const Color ink(0.16f, 0.2f, 0.3f);
  text(title, l.panelX, l.panelY + l.panelH * 0.72f, l.panelW, l.panelH * 0.2f, 32, ink);
  text(body, l.panelX + l.panelW * 0.08f, l.panelY + l.panelH * 0.32f, l.panelW * 0.84f, l.panelH * 0.34f, 20,
       Color(0.3f, 0.35f, 0.45f), false);
  if (screen == AdsScreen::RateUs)
    for (int i = 0; i < 5; ++i) rect(l.starX + i * (l.starSize + l.starGap), l.starY, l.starSize, l.starSize, "star", Color(1, 1, 1));
  // Drawn after the panel because it overlaps the panel's corner.
  rect(l.closeX, l.closeY, l.closeSize, l.closeSize, "circle", Color(0.93f, 0.3f, 0.32f));
  float inset = l.closeSize * 0.28f;
  rect(l.closeX + inset, l.closeY + inset, l.closeSize - 2 * inset, l.closeSize - 2 * inset, "close", Color(1, 1, 1));
}

}  // namespace sg::render

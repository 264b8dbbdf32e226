/*
 * Turns lines, trails and particles into quads that face the eye and feeds them to the shared
 * Batch, which must already be in a pass. DrawEffects draws lines first, then trails, both as
 * strips with one soft texture, and particles last, so these blend over the strips. Screen
 * particles take the same particle path, but with fixed axes and the canvas's scale.
 */
#include "render/effects.h"

#include <cmath>
#include <vector>

#include "platform/game_object.h"
#include "platform/line_renderer.h"
#include "platform/particles.h"
#include "platform/render_data.h"
#include "render/batch.h"
#include "render/renderer.h"
#include "render/scene_walk.h"
#include "render/sprites.h"

namespace sg::render {
namespace {

// A strip through points, each side offset across the line as seen from the eye.
void Strip(Batch& batch, const std::vector<Vector3>& pts, const std::vector<float>& widths, const std::vector<Color>& colors,
           Vector3 eye) {
  const std::size_t n = pts.size();
  if (n < 2) return;
  std::vector<Vector3> left(n), right(n);
  for (std::size_t i = 0; i < n; ++i) {
    // The direction at a point runs from its previous to its next neighbour, which smooths the
    // bends; an end point stands in for its own missing neighbour.
    Vector3 a = pts[i == 0 ? 0 : i - 1], b = pts[i + 1 < n ? i + 1 : n - 1];
    Vector3 dir = (b - a).normalized();
    Vector3 side = Vector3::Cross(dir, (eye - pts[i]).normalized()).normalized();
    // A line pointing straight at the eye, or neighbours on the same spot, gives no usable cross
    // product, so a fixed axis keeps the strip from collapsing.
    if (side.sqrMagnitude() < 1e-6f) side = Vector3::right();
    left[i] = pts[i] - side * (widths[i] * 0.5f);
    right[i] = pts[i] + side * (widths[i] * 0.5f);
  }
  for (std::size_t i = 0; i + 1 < n; ++i) {
    // v advances by point index, not by length: with 5 points each segment covers 0.25 of the
    // texture.
    float v0 = static_cast<float>(i) / static_cast<float>(n - 1), v1 = static_cast<float>(i + 1) / static_cast<float>(n - 1);
    batch.Quad({left[i], {0, v0}, colors[i]}, {right[i], {1, v0}, colors[i]}, {right[i + 1], {1, v1}, colors[i + 1]},
               {left[i + 1], {0, v1}, colors[i + 1]});
  }
}

// Camera-facing sprites of each system, in its ParticleSystemRenderer's look. On screen
// canvases a particle's size is in the canvas's units, so it grows with the canvas's scale.
void DrawParticles(Batch& batch, SpriteCache& sprites, const std::vector<ParticleSystem*>& systems, Vector3 right, Vector3 up,
                   bool scaled) {
  const SpriteCache::Entry* dot = sprites.Get("softdot");
  for (ParticleSystem* ps : systems) {
    if (ps->particles().empty()) continue;
    const auto* look = ps->gameObject().GetComponent<ParticleSystemRenderer>();
    bool styled = look && look->enabled();
    const SpriteCache::Entry* sprite = styled && look->sprite != "softdot" ? sprites.Get(look->sprite) : dot;
    batch.SetTexture(sprite ? sprite->texture.id() : 0);
    batch.SetAdditive(styled && look->additive);
    // The absolute value keeps a mirrored parent from turning the quads over.
    float scale = scaled ? std::fabs(ps->transform().lossyScale().x) : 1.0f;
    for (const Particle& p : ps->particles()) {
      Vector3 c = ps->WorldPosition(p);
      // h is half the side: size 10 at scale 2 gives 10, so the quad is 20 wide.
      float h = ps->CurrentSize(p) * 0.5f * scale;
      Color col = ps->CurrentColor(p);
      Vector3 r = right * h, u = up * h;
      batch.Quad({c - r - u, {0, 0}, col}, {c + r - u, {1, 0}, col}, {c + r + u, {1, 1}, col}, {c - r + u, {0, 1}, col});
    }
  }
  // Draws the last system's quads even if blending does not change next, then leaves the batch in
  // plain blending. The texture stays that of the last system drawn.
  batch.Flush();
  batch.SetAdditive(false);
}

}  // namespace

void DrawScreenParticles(Batch& batch, SpriteCache& sprites, ParticleSystem& system) {
  DrawParticles(batch, sprites, {&system}, Vector3::right(), Vector3::up(), true);
}

void DrawEffects(Batch& batch, SpriteCache& sprites, const SceneItems& items, const View& view) {
  const Vector3 right = view.rotation * Vector3::right(), up = view.rotation * Vector3::up();
  std::vector<Vector3> pts;
  std::vector<float> widths;
  std::vector<Color> colors;

  const SpriteCache::Entry* soft = sprites.Get("softline");
  batch.SetTexture(soft ? soft->texture.id() : 0);
  for (LineRenderer* l : items.lines) {
    pts = l->WorldPositions();
    // Repeating the first point closes the loop, and the width and colour at t = 1 then fall on
    // that repeated point.
    if (l->loop && pts.size() > 2) pts.push_back(pts.front());
    widths.clear();
    colors.clear();
    for (std::size_t i = 0; i < pts.size(); ++i) {
      float t = pts.size() > 1 ? static_cast<float>(i) / static_cast<float>(pts.size() - 1) : 0.0f;
      widths.push_back(l->WidthAt(t));
      colors.push_back(l->ColorAt(t));
    }
    Strip(batch, pts, widths, colors, view.position);
  }
  for (TrailRenderer* tr : items.trails) {
    const auto& points = tr->points();
    pts.clear();
    widths.clear();
    colors.clear();
    // A trail time of zero or less would break the division below, so ages are then measured
    // against one second.
    float life = tr->time > 0 ? tr->time : 1.0f;
    for (const auto& p : points) {
      float t = Mathf::Clamp01(tr->AgeOf(p) / life);
      pts.push_back(p.position);
      widths.push_back(tr->WidthAt(t));
      colors.push_back(tr->ColorAt(t));
    }
    // The trail reaches up to the object itself.
    Vector3 head = tr->transform().position();
    // A head that has barely left the last point is skipped, as it would add a segment of almost
    // no length. It counts as age zero, hence the 0 passed for width and colour.
    if (!pts.empty() && (pts.back() - head).sqrMagnitude() > 1e-8f && tr->emitting) {
      pts.push_back(head);
      widths.push_back(tr->WidthAt(0));
      colors.push_back(tr->ColorAt(0));
    }
    Strip(batch, pts, widths, colors, view.position);
  }

  batch.Flush();
  DrawParticles(batch, sprites, items.particles, right, up, false);
}

}  // namespace sg::render

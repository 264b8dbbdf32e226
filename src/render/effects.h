// Particles, trails and lines as camera-facing quads and strips, blended over the scene.
#pragma once

namespace sg {
class ParticleSystem;
}

namespace sg::render {

class Batch;
class SpriteCache;
struct SceneItems;
struct View;

void DrawEffects(Batch& batch, SpriteCache& sprites, const SceneItems& items, const View& view);
// One system inside a screen canvas (confetti, star bursts), in pixels; the canvas draws it in
// its place among its objects, so that what comes later in the canvas lies over it.
void DrawScreenParticles(Batch& batch, SpriteCache& sprites, ParticleSystem& system);

}  // namespace sg::render

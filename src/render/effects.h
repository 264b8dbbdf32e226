// Particles, trails and lines as camera-facing quads and strips, blended over the scene.
#pragma once

namespace sg::render {

class Batch;
class SpriteCache;
struct SceneItems;
struct View;

void DrawEffects(Batch& batch, SpriteCache& sprites, const SceneItems& items, const View& view);
// Particles of systems inside screen canvases (confetti, star bursts), in pixels, over the
// interface.
void DrawScreenParticles(Batch& batch, SpriteCache& sprites, const SceneItems& items);

}  // namespace sg::render

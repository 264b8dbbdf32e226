// Draws the interface from the UI model: canvases by sorting order, their objects in sibling
// order (later siblings over earlier ones), images with sprites, slices and fills, texts with
// outlines, button tints and canvas-group fades; world-space texts; and the ads service's own
// screens (an ad playing, privacy, terms, rate-us) on top of everything.
#pragma once

#include <vector>

#include "platform/vecmath.h"

namespace sg {
class Canvas;
class TextMesh;
class World;
}  // namespace sg

namespace sg::render {

class Batch;
class SpriteCache;
class TextCache;
struct SceneItems;
struct View;

struct UiContext {
  Batch& batch;
  SpriteCache& sprites;
  TextCache& texts;
  int width = 0, height = 0;  // the picture in pixels
};

// Screen-space canvases, drawn in pixel coordinates (origin bottom-left).
void DrawScreenCanvases(const SceneItems& items, UiContext& ui);
// World-space canvases and texts, drawn with the view's projection: those in the world, hidden
// by what stands in front of them, or the canvases of a sortingOrder above 0, which are drawn
// after them over the world (a display that must stay readable, as the swarm's number board
// under a gate row the swarm has passed).
enum class WorldUiLayer { InTheWorld, OverTheWorld };
void DrawWorldUi(const SceneItems& items, UiContext& ui, const View& view, WorldUiLayer layer);

// The ads service's screens: where the panel and its close button are, in pixels.
struct AdsOverlayLayout {
  float panelX, panelY, panelW, panelH;
  float closeX, closeY, closeSize;
  // The rate-us screen's five stars in a row: the first at starX, each starSize wide.
  float starX, starY, starSize, starGap;
  bool CloseContains(Vector2 p) const {
    return p.x >= closeX && p.y >= closeY && p.x <= closeX + closeSize && p.y <= closeY + closeSize;
  }
  bool StarsContain(Vector2 p) const {
    return p.x >= starX && p.y >= starY && p.x <= starX + 5 * starSize + 4 * starGap && p.y <= starY + starSize;
  }
};
AdsOverlayLayout LayoutAdsOverlay(int width, int height);
void DrawAdsOverlay(World& world, UiContext& ui);
// A press at p (pixels) while an ads screen is open: the close button closes it, a star of the
// rate-us screen rates and closes it. True when a screen covers the game, so that the press
// is not passed on to the game (presses beside the buttons do nothing).
bool AdsOverlayPress(World& world, Vector2 p, int width, int height);
// Whether an ads screen covers the game now (presses then do not reach the game).
bool AdsOverlayOpen(World& world);

}  // namespace sg::render

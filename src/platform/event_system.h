// The interface's side of input: which widget is under the pointer, and clicking buttons.
//
// The topmost raycast target under the pointer wins: overlay canvases lie over camera and
// world-space ones, then higher sortingOrder, then later in the hierarchy (children over
// their parent, later siblings over earlier ones). A target is an enabled Image (or Text)
// with raycastTarget, or a Button with no graphic on its object. The click goes to the
// nearest enabled Button on the target or above it, and only when the primary pointer was
// pressed and released on that same button while it was interactable. Inactive objects,
// disabled widgets and canvas groups that do not block raycasts catch nothing; a target
// without a button above it still blocks what lies beneath.
//
// Each frame, after Input and before any component runs: lay out the canvases and handle the
// pointer. In the late phase, after the camera rig: place off-screen indicators and lay out
// again for the renderer. Installed on first use by a canvas.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/object.h"
#include "platform/vecmath.h"
#include "platform/world.h"

namespace sg {

class Button;
class Canvas;
class GameObject;
class OffscreenIndicator;

enum class PressOutcome { Clicked, NotFound, NoButton, Inactive, NotInteractable, NotOnCanvas, OffScreen, Blocked };
const char* PressOutcomeName(PressOutcome outcome);

struct UiHit {
  GameObject* object = nullptr;  // the topmost raycast target
  Button* button = nullptr;      // the button that would take a click there, if any
  explicit operator bool() const { return object != nullptr; }
};

class EventSystem : public System {
 public:
  static EventSystem& Of(World& world);

  // What lies under a screen pixel.
  UiHit Raycast(Vector2 screen) const;
  // Whether the primary pointer is over any raycast target.
  bool IsPointerOverUI() const;
  bool IsPointerOverUI(Vector2 screen) const { return static_cast<bool>(Raycast(screen)); }

  // Presses a button as a player would, at the middle of its rectangle: it must be active,
  // interactable, on screen and not covered by something else. Clicks it when it is.
  PressOutcome ClickButton(Button& button);
  // The same for the button on the object at a path ("/Canvas/Menu/Start") or name.
  PressOutcome Press(std::string_view path);

  // The button held down by the pointer, or null.
  Button* pressedButton() const { return pressed_.get(); }
  // Enabled canvases in the order they were made.
  const std::vector<Canvas*>& canvases() const { return canvases_; }

  void PreUpdate(World& world) override;
  void LateUpdate(World& world) override;
  void OnSceneUnload(World& world) override;

  // Registration by the components themselves.
  void AddCanvas(Canvas* c);
  void RemoveCanvas(Canvas* c);
  std::uint64_t NextCanvasOrder() { return ++canvasOrder_; }
  void AddIndicator(OffscreenIndicator* i);
  void RemoveIndicator(OffscreenIndicator* i);

 private:
  explicit EventSystem(World& world) : world_(world) {}

  World& world_;
  std::vector<Canvas*> canvases_;
  std::vector<OffscreenIndicator*> indicators_;
  Ref<Button> pressed_;
  std::uint64_t canvasOrder_ = 0;
};

}  // namespace sg

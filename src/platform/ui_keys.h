// Interface buttons pressed from the keyboard or a gamepad, for players without a touch
// screen or mouse. Enter and Space (a pad's A) press the focused button, else the main button
// of the panel in view; Escape (a pad's B) presses the panel's back button, else the settings
// button; Tab moves the focus through the buttons in view, in reading order.
//
// "In view" is what a finger could press now: an active, interactable button on screen that
// nothing covers (EventSystem::ClickButton's rule), so an open panel hides the buttons under
// its backdrop. The main button is the largest of them (small buttons that stay over every
// panel, such as a shop's side buttons, never win); of equal ones, the front-most. Back and
// settings buttons are known by the
// names the interface data gives them: a back button's name starts with "Close", "Back",
// "Cancel" or "NoThanks", the settings button's with "Settings".
#pragma once

#include <vector>

#include "platform/object.h"
#include "platform/world.h"

namespace sg {

class Button;

class ButtonKeys : public System {
 public:
  // The world's button keys, installed with the event system.
  static ButtonKeys& Of(World& world);
  explicit ButtonKeys(World& world) : world_(world) {}

  // The buttons in view, front-most canvas first, each canvas's in hierarchy order.
  std::vector<Button*> ButtonsInView() const;
  Button* MainButton() const;
  Button* BackButton() const;
  // The button Tab moved to (it may have gone out of view since; then keys ignore it).
  Button* focused() const { return focus_.get(); }

  void PreUpdate(World& world) override;
  void OnSceneUnload(World& world) override;

 private:
  World& world_;
  Ref<Button> focus_;
};

}  // namespace sg

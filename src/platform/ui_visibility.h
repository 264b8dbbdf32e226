// Interface that belongs to one screen: the object shows only while every object of
// "whileShown" is shown and none of "unlessShown" is (paths, looked up by name at run time so
// that one prefab may name another's panels; a missing one counts as not shown). Start-menu
// buttons show with the start menu and give way to the panels and cards that cover it.
//
// It hides through a CanvasGroup on its object (faded out, no taps, not interactable), so the
// code that activates and deactivates the object keeps working unchanged.
#pragma once

#include <string>
#include <vector>

#include "platform/component.h"
#include "platform/field_traits.h"

namespace sg {

class CanvasGroup;

class ShowWhile : public Component {
 public:
  static void Reflect(TypeBuilder<ShowWhile>& r);

  std::vector<std::string> whileShown;
  std::vector<std::string> unlessShown;

  void OnEnable() override;
  void LateUpdate() override;

  // Whether the rules let the object show now.
  bool Allowed() const;
  // Applies the rules now (done every late frame and on enable).
  void Apply();

 private:
  bool Shown(const std::string& path) const;
  CanvasGroup* group_ = nullptr;
  bool hidden_ = false;
};

}  // namespace sg

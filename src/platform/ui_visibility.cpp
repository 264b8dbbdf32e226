/*
 * Checks path rules on enable and every late frame, and writes to the object's canvas group only
 * when the answer flips.
 */
#include "platform/ui_visibility.h"

#include "platform/game_object.h"
#include "platform/ui.h"
#include "platform/world.h"

namespace sg {

void ShowWhile::Reflect(TypeBuilder<ShowWhile>& r) {
  r.Field("whileShown", &ShowWhile::whileShown);
  r.Field("unlessShown", &ShowWhile::unlessShown);
}

bool ShowWhile::Shown(const std::string& path) const {
  GameObject* go = world().Find(path);
  // An object faded almost to nothing counts as not shown: an effective alpha of 0.01 fails.
  return go && go->activeInHierarchy() && CanvasGroup::EffectiveAlpha(*go) > 0.02f;
}

bool ShowWhile::Allowed() const {
  // Empty lists pass, so a component without rules lets its object show.
  for (const std::string& p : whileShown)
    if (!Shown(p)) return false;
  for (const std::string& p : unlessShown)
    if (Shown(p)) return false;
  return true;
}

void ShowWhile::Apply() {
  if (!group_) group_ = GetComponent<CanvasGroup>();
  if (!group_) group_ = gameObject().AddComponent<CanvasGroup>();
  bool on = Allowed();
  if (on == !hidden_) return;  // fades of the object's own group stay as they are
  hidden_ = !on;
  group_->alpha = on ? 1.0f : 0.0f;
  group_->interactable = on;
  group_->blocksRaycasts = on;
}

void ShowWhile::OnEnable() { Apply(); }
void ShowWhile::LateUpdate() { Apply(); }


}  // namespace sg

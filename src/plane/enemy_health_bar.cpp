/*
 * Moves one shared bar from plane to plane: ShowFor attaches it to the plane that was hit, and
 * Reset takes it off again.
 */
#include "plane/enemy_health_bar.h"

#include "platform/field_traits.h"
#include "platform/tween.h"
#include "platform/ui_tweens.h"
#include "platform/world.h"

namespace game {

void EnemyHealthBar::Reflect(sg::TypeBuilder<EnemyHealthBar>& r) {
  r.Field("isNewPlane", &EnemyHealthBar::isNewPlane);
  r.Field("fill", &EnemyHealthBar::fill);
  r.Field("planeName", &EnemyHealthBar::planeName);
  r.Field("animator", &EnemyHealthBar::animator);
  r.Field("startScale", &EnemyHealthBar::startScale);
  r.Field("mainCamera", &EnemyHealthBar::mainCamera);
  r.Method("Reset", &EnemyHealthBar::Reset);
}

// One axis stands for all three, so the bar is expected to be scaled evenly.
void EnemyHealthBar::Start() { startScale = transform().localScale().x; }

void EnemyHealthBar::ShowFor(const std::string& name, float total, float current, sg::Vector3 pos,
                                sg::Transform* parent) {
  if (planeName == name) {
    isNewPlane = false;
  } else {
    planeName = name;
    isNewPlane = true;
  }
  transform().SetPosition(pos);
  // Parented after placing, so the bar follows the plane from there.
  transform().SetParent(parent, true);
  if (mainCamera) transform().LookAt(mainCamera->position());
  if (animator) animator->SetTrigger("shake");
  // EnemyPlane passes its health plus one as total, so 3 of 4 fills 0.75; a total of 0 gives an
  // empty bar.
  float share = total != 0 ? current / total : 0;
  if (isNewPlane) {
    sg::Tweens::Of(world()).Scale(transform(), startScale, kPopSeconds).SetEase(sg::Ease::InOutBounce);
    if (fill) fill->SetFillAmount(share);
  } else {
    if (fill) sg::TweenFillAmount(*fill, share, kFillSeconds);
    if (animator) animator->SetTrigger("shake");
  }
}

void EnemyHealthBar::Reset() {
  // Detached so that the bar does not go when the dead plane's object is destroyed.
  transform().SetParent(nullptr, true);
  transform().SetLocalScale(sg::Vector3::zero());
}

SG_REGISTER_COMPONENT(EnemyHealthBar)

}  // namespace game

/*
 * Keeps one health bar in step with the plane that was hit last. SetFiller places and parents the
 * bar, turns it to the camera, then either pops it to full size with the fill set at once or
 * tweens the fill. Start has to run first, because the pop grows to the scale it stores. Reset
 * detaches the bar and shrinks it to nothing.
 */
#include "plane/plane_health_show.h"

#include "platform/field_traits.h"
#include "platform/tween.h"
#include "platform/ui_tweens.h"
#include "platform/world.h"

namespace game {

void PlaneHealthShow::Reflect(sg::TypeBuilder<PlaneHealthShow>& r) {
  r.Field("isStart", &PlaneHealthShow::isStart);
  r.Field("Filler", &PlaneHealthShow::Filler);
  r.Field("objName", &PlaneHealthShow::objName);
  r.Field("anim", &PlaneHealthShow::anim);
  r.Field("startScale", &PlaneHealthShow::startScale);
  r.Field("mainCam", &PlaneHealthShow::mainCam);
  r.Method("Reset", &PlaneHealthShow::Reset);
}

void PlaneHealthShow::Start() { startScale = transform().localScale().x; }

void PlaneHealthShow::SetFiller(const std::string& Oname, float totalVal, float currentVal, sg::Vector3 Pos,
                                sg::Transform* Prnt) {
  if (objName == Oname) {
    isStart = false;
  } else {
    objName = Oname;
    isStart = true;
  }
  transform().SetPosition(Pos);
  transform().SetParent(Prnt, true);
  if (mainCam) transform().LookAt(mainCam->position());
  if (anim) anim->SetTrigger("shake");
  // A total of 0 gives an empty bar instead of a division by zero; 30 left of 120 gives a fill of
  // 0.25.
  float share = totalVal != 0 ? currentVal / totalVal : 0;
  if (isStart) {
    sg::Tweens::Of(world()).Scale(transform(), startScale, kPopSeconds).SetEase(sg::Ease::InOutBounce);
    if (Filler) Filler->SetFillAmount(share);
  } else {
    if (Filler) sg::TweenFillAmount(*Filler, share, kFillSeconds);
    if (anim) anim->SetTrigger("shake");
  }
}

void PlaneHealthShow::Reset() {
  transform().SetParent(nullptr, true);
  transform().SetLocalScale(sg::Vector3::zero());
}

SG_REGISTER_COMPONENT(PlaneHealthShow)

}  // namespace game

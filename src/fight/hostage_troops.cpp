/*
 * Dresses a hostage by variant number and keeps track of its current emoji. SetHostage should run
 * before SetEmojies, because it chooses the head the emoji is placed on.
 */
#include "fight/hostage_troops.h"

#include "platform/field_traits.h"
#include "platform/world.h"

namespace game {

void hostageTroops::Reflect(sg::TypeBuilder<hostageTroops>& r) {
  r.Field("anim", &hostageTroops::anim);
  r.Field("varParent", &hostageTroops::varParent);
  r.Field("headPos", &hostageTroops::headPos);
  r.Field("cntrlr", &hostageTroops::cntrlr);
  r.Field("EmojieParticle", &hostageTroops::EmojieParticle);
  r.Method("SetHostage", &hostageTroops::SetHostage);
}

void hostageTroops::SetHostage(int varNo) {
  if (anim && varNo >= 0 && varNo < static_cast<int>(cntrlr.size()))
    anim->SetAvatar(cntrlr[static_cast<std::size_t>(varNo)]);
  gameObject().SetActive(true);
  if (varParent)
    if (sg::Transform* look = varParent->GetChild(varNo)) look->gameObject().SetActive(true);
  // A variant without a head position clears the old one, so SetEmojies falls back to the
  // hostage's own transform.
  CurrenTHead = varNo >= 0 && varNo < static_cast<int>(headPos.size()) ? headPos[static_cast<std::size_t>(varNo)]
                                                                      : sg::Ref<sg::Transform>();
  CurrvarNo = varNo;
}

sg::Transform* hostageTroops::SetEmojies(sg::GameObject* p) {
  // The replaced emoji is destroyed, not hidden. Passing the one already shown keeps it alive.
  if (EmojieParticle && EmojieParticle.get() != p) world().Destroy(EmojieParticle.get());
  EmojieParticle = p;
  return CurrenTHead ? CurrenTHead.get() : &transform();
}

SG_REGISTER_COMPONENT(hostageTroops)

}  // namespace game

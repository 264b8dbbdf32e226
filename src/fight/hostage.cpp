#include "fight/hostage.h"

#include "platform/field_traits.h"
#include "platform/world.h"

namespace game {

void Hostage::Reflect(sg::TypeBuilder<Hostage>& r) {
  r.Field("animator", &Hostage::animator);
  r.Field("variantLooks", &Hostage::variantLooks);
  r.Field("headPoints", &Hostage::headPoints);
  r.Field("avatars", &Hostage::avatars);
  r.Field("emojiEffect", &Hostage::emojiEffect);
  r.Method("Dress", &Hostage::Dress);
}

void Hostage::Dress(int varNo) {
  if (animator && varNo >= 0 && varNo < static_cast<int>(avatars.size()))
    animator->SetAvatar(avatars[static_cast<std::size_t>(varNo)]);
  gameObject().SetActive(true);
  if (variantLooks)
    if (sg::Transform* look = variantLooks->GetChild(varNo)) look->gameObject().SetActive(true);
  head_ = varNo >= 0 && varNo < static_cast<int>(headPoints.size()) ? headPoints[static_cast<std::size_t>(varNo)]
                                                                      : sg::Ref<sg::Transform>();
  variant_ = varNo;
}

sg::Transform* Hostage::ShowOverHead(sg::GameObject* p) {
  if (emojiEffect && emojiEffect.get() != p) world().Destroy(emojiEffect.get());
  emojiEffect = p;
  return head_ ? head_.get() : &transform();
}

SG_REGISTER_COMPONENT(Hostage)

}  // namespace game

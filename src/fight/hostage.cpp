/*
 * Turns a hostage into one variant by index and keeps one emoji over its head. Dress stores the
 * head point that ShowOverHead later returns, so the hostage should be dressed before an emoji is
 * shown.
 */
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

void Hostage::Dress(int variant) {
  if (animator && variant >= 0 && variant < static_cast<int>(avatars.size()))
    animator->SetAvatar(avatars[static_cast<std::size_t>(variant)]);
  gameObject().SetActive(true);
  if (variantLooks)
    if (sg::Transform* look = variantLooks->GetChild(variant)) look->gameObject().SetActive(true);
  // An index outside the list clears the head, and emojis then go to the hostage's own transform.
  head_ = variant >= 0 && variant < static_cast<int>(headPoints.size()) ? headPoints[static_cast<std::size_t>(variant)]
                                                                        : sg::Ref<sg::Transform>();
  variant_ = variant;
}

sg::Transform* Hostage::ShowOverHead(sg::GameObject* p) {
  // Passing the emoji already held keeps it alive.
  if (emojiEffect && emojiEffect.get() != p) world().Destroy(emojiEffect.get());
  emojiEffect = p;
  return head_ ? head_.get() : &transform();
}

SG_REGISTER_COMPONENT(Hostage)

}  // namespace game

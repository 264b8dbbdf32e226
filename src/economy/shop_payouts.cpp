#include "economy/shop_payouts.h"

#include "economy/particle_control_script.h"
#include "platform/field_traits.h"
#include "platform/world.h"
#include "session/ingame_ui.h"
#include "session/scene_calls.h"

namespace game {

void ShopPayouts::Reflect(sg::TypeBuilder<ShopPayouts>& r) {
  r.Field("shopPS", &ShopPayouts::shopPS).Required();
  r.Field("EndPS", &ShopPayouts::EndPS);
  r.Field("cashPos", &ShopPayouts::cashPos);
  r.Field("menuNoAds", &ShopPayouts::menuNoAds);
  r.Method("NoAdsMenu", &ShopPayouts::NoAdsMenu);
}

void ShopPayouts::PlayCashPart(float x, float y, float val, bool isDaily) {
  if (shopPS) shopPS->PlayControlledParticles(x, y, 0, cashPos, val, isDaily);
}

void ShopPayouts::PlayEndPart(float x, float y) {
  // Credited as it is asked for; the flight shows it.
  if (IngameUI* ui = IngameUI::Instance.get()) ui->AddCash(kEndPartValue);
  if (EndPS) EndPS->PlayControlledParticles(x, y, 0, cashPos, kEndPartValue, false);
}

void ShopPayouts::NoAdsMenu() {
  sg::Animator* notice = menuNoAds.get();
  if (!notice) return;
  notice->gameObject().SetActive(true);
  notice->SetTrigger("play");
}

PayoutFlight PayoutFlightOf(sg::GameObject* shop) {
  PayoutFlight out;
  if (!shop || !shop->alive()) return out;
  for (auto& c : shop->components()) {
    if (!c->alive() || !c->type().FindField("shopPS") || !c->type().FindField("cashPos")) continue;
    sg::GameObject* flight = ReadLink(c.get(), "shopPS");
    sg::GameObject* counter = ReadLink(c.get(), "cashPos");
    out.flight = flight ? flight->GetComponent<ParticleControlScript>() : nullptr;
    out.counter = counter ? &counter->transform() : nullptr;
    return out;
  }
  return out;
}

PayoutFlight ScenePayoutFlight(sg::World& world) {
  if (sg::Component* shop = FindComponentNamed(world, "shopmanager"))
    if (PayoutFlight f = PayoutFlightOf(&shop->gameObject())) return f;
  if (ShopPayouts* stand = world.FindObjectOfType<ShopPayouts>()) return PayoutFlightOf(&stand->gameObject());
  return {};
}

SG_REGISTER_COMPONENT(ShopPayouts)

}  // namespace game

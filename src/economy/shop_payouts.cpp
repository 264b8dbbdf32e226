/*
 * Sends coins to the cash counter and finds the flight that does so for a scene. ScenePayoutFlight
 * tries the plane shop first and ShopPayouts second, both through PayoutFlightOf, which reads
 * registered fields by name and so needs neither class. The result may be empty, and callers can
 * test it as a bool.
 */
#include "economy/shop_payouts.h"

#include "economy/coin_flight.h"
#include "platform/field_traits.h"
#include "platform/world.h"
#include "session/level_interface.h"
#include "session/scene_calls.h"

namespace game {

void ShopPayouts::Reflect(sg::TypeBuilder<ShopPayouts>& r) {
  // PayoutFlightOf looks up "payoutFlight" and "cashCounter" as strings, so renaming either one
  // here would hide this component from it.
  r.Field("payoutFlight", &ShopPayouts::payoutFlight).Required();
  r.Field("endFlight", &ShopPayouts::endFlight);
  r.Field("cashCounter", &ShopPayouts::cashCounter);
  r.Field("noAdsNotice", &ShopPayouts::noAdsNotice);
  r.Method("ShowNoAdsNotice", &ShopPayouts::ShowNoAdsNotice);
}

void ShopPayouts::FlyPayout(float x, float y, float value, bool isDaily) {
  if (payoutFlight) payoutFlight->Fly(x, y, 0, cashCounter, value, isDaily);
}

void ShopPayouts::FlyEndReward(float x, float y) {
  // Credited as it is asked for; the flight shows it.
  if (LevelInterface* ui = LevelInterface::Instance.get()) ui->AddCash(kEndRewardValue);
  // The cash has been added above, so a missing endFlight costs only the animation.
  if (endFlight) endFlight->Fly(x, y, 0, cashCounter, kEndRewardValue, false);
}

void ShopPayouts::ShowNoAdsNotice() {
  sg::Animator* notice = noAdsNotice.get();
  if (!notice) return;
  notice->gameObject().SetActive(true);
  notice->SetTrigger("play");
}

PayoutFlight PayoutFlightOf(sg::GameObject* shop) {
  PayoutFlight out;
  if (!shop || !shop->alive()) return out;
  for (auto& c : shop->components()) {
    // A component counts only if it registers both names; the first that does ends the search,
    // even when its links are unset.
    if (!c->alive() || !c->type().FindField("payoutFlight") || !c->type().FindField("cashCounter")) continue;
    sg::GameObject* flight = ReadLink(c.get(), "payoutFlight");
    sg::GameObject* counter = ReadLink(c.get(), "cashCounter");
    out.flight = flight ? flight->GetComponent<CoinFlight>() : nullptr;
    out.counter = counter ? &counter->transform() : nullptr;
    return out;
  }
  return out;
}

PayoutFlight ScenePayoutFlight(sg::World& world) {
  // A plane shop whose flight or counter is unset gives a false result, and the search moves on to
  // ShopPayouts.
  if (sg::Component* shop = FindComponentNamed(world, "PlaneShop"))
    if (PayoutFlight f = PayoutFlightOf(&shop->gameObject())) return f;
  if (ShopPayouts* stand = world.FindObjectOfType<ShopPayouts>()) return PayoutFlightOf(&stand->gameObject());
  return {};
}

SG_REGISTER_COMPONENT(ShopPayouts)

}  // namespace game

// The shop's game-wide services for scenes that have no plane shop: the coin flight that
// pays payouts (payoutFlight) and the end-of-level one (endFlight), the cash counter they fly to
// (cashCounter), and the notice shown when no rewarded ad is available. The plane shop offers
// the same fields and operations under the same names, and callers find either through
// PayoutFlightOf, so a scene can swap one for the other without code changes.
#pragma once

#include "platform/animator.h"
#include "platform/component.h"
#include "platform/game_object.h"
#include "platform/object.h"
#include "platform/transform.h"

namespace sg {
class World;
}

namespace game {

class CoinFlight;

class ShopPayouts : public sg::Component {
 public:
  static void Reflect(sg::TypeBuilder<ShopPayouts>& r);

  // Coins of the end-of-level flight.
  static constexpr float kEndRewardValue = 200;

  sg::Ref<CoinFlight> payoutFlight;
  sg::Ref<CoinFlight> endFlight;
  sg::Ref<sg::Transform> cashCounter;
  sg::Ref<sg::Animator> noAdsNotice;

  void FlyPayout(float x, float y, float value, bool isDaily);
  void FlyEndReward(float x, float y);
  // Shows the notice that no rewarded ad is available.
  void ShowNoAdsNotice();
};

// The payout flight of the shop on this object and the counter it flies to: the object's
// first component that registers the links "payoutFlight" and "cashCounter" (the plane shop, or
// the stand-in above). Both are null when there is none.
struct PayoutFlight {
  CoinFlight* flight = nullptr;
  sg::Transform* counter = nullptr;
  explicit operator bool() const { return flight && counter; }
};
PayoutFlight PayoutFlightOf(sg::GameObject* shop);
// The scene's payout flight: the plane shop's, else the stand-in's.
PayoutFlight ScenePayoutFlight(sg::World& world);

}  // namespace game

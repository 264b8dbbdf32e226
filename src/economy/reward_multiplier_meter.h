// The reward multiplier meter of the win panel: a needle sweeps over zones, each with its
// multiplier; the multiply button stops it and, after a rewarded ad, the level reward times
// the zone's multiplier flies to the cash counter and the game moves on to the next level.
#pragma once

#include <vector>

#include "platform/animator.h"
#include "platform/component.h"
#include "platform/game_object.h"
#include "platform/object.h"

namespace sg {
class Text;
}

namespace game {

class EconomyManager;

class RewardMultiplierMeter : public sg::Component {
 public:
  static void Reflect(sg::TypeBuilder<RewardMultiplierMeter>& r);

  // Coins in the flight of the multiplied reward.
  static constexpr int kMultiplyCoins = 30;

  sg::Ref<EconomyManager> economy;
  sg::Ref<sg::GameObject> payouts;  // the shop (its payout coin flight)
  std::vector<float> multipliers;  // one per zone of the meter
  sg::Ref<sg::Text> rewardText;
  sg::Ref<sg::Animator> needleAnimator;        // the needle
  sg::Ref<sg::Animator> buttonAnimator;  // the multiply button

  // Run-time.
  float reward = 0;
  float currentMultiplier = 1;
  float shownReward = 0;

  void Awake() override;

  // The needle entered the zone (called by the needle's animation).
  void SetReward(int zone);
  // The multiply button.
  void OfferMultiplyAd();
  void GrantMultiplyAd(bool isSuccess);

 private:
  bool granted_ = false;
};

}  // namespace game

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

class moneymeter : public sg::Component {
 public:
  static void Reflect(sg::TypeBuilder<moneymeter>& r);

  // Coins in the flight of the multiplied reward.
  static constexpr int kMultiplyCoins = 30;

  sg::Ref<EconomyManager> eM;
  sg::Ref<sg::GameObject> sM;  // the shop (its payout coin flight)
  std::vector<float> multiplier;  // one per zone of the meter
  sg::Ref<sg::Text> multiplayRewardtext;
  sg::Ref<sg::Animator> Anim;        // the needle
  sg::Ref<sg::Animator> ButtonAnim;  // the multiply button

  // Run-time.
  float reward = 0;
  float multiVal = 1;
  float dummYReward = 0;

  void Awake() override;

  // The needle entered zone Val (called by the needle's animation).
  void SetReward(int Val);
  // The multiply button.
  void RVExtraMoney();
  void GrantMultiplyRv(bool isSuccess);

 private:
  bool granted_ = false;
};

}  // namespace game

// The celebration panel shown when a reward is collected: the offer's buttons go, the border
// turns to its success look, the item shakes and a random cheer is shown before the panel goes.
#pragma once

#include <string>
#include <vector>

#include "platform/animator.h"
#include "platform/component.h"
#include "platform/game_object.h"
#include "platform/object.h"
#include "platform/transform.h"

namespace sg {
class Image;
class Text;
}  // namespace sg

namespace game {

class RewardShower : public sg::Component {
 public:
  static void Reflect(sg::TypeBuilder<RewardShower>& r);

  static constexpr float kBorderDelay = 0.05f, kSecondCollect = 0.52f;
  static constexpr float kShakeSeconds = 0.5f, kShakeStrength = 0.8f, kShakeRandomness = 65;
  static constexpr int kVibrato = 7;
  static constexpr float kPunch = 1.25f, kPunchSeconds = 0.5f, kPunchElasticity = 0.65f;

  sg::Ref<sg::GameObject> ButtonObj;
  sg::Ref<sg::Animator> rewardAnim;
  sg::Ref<sg::Image> itemUnlockObj;
  std::string CollectSprite;
  sg::Ref<sg::Transform> itemImg;
  std::vector<std::string> rewardsWords;
  sg::Ref<sg::Text> collectedtext;
  sg::Ref<sg::Image> BordImg;
  std::string successSprite;
  bool callStart = false;

  void Start() override;
  // The caller shows the panel first; it destroys itself after delay seconds.
  void RewardCollected(float delay);

  bool collected() const { return collected_; }

 private:
  bool collected_ = false;
};

}  // namespace game

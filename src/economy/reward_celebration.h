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

class RewardCelebration : public sg::Component {
 public:
  static void Reflect(sg::TypeBuilder<RewardCelebration>& r);

  static constexpr float kBorderDelay = 0.05f, kSecondCollect = 0.52f;
  static constexpr float kShakeSeconds = 0.5f, kShakeStrength = 0.8f, kShakeRandomness = 65;
  static constexpr int kVibrato = 7;
  static constexpr float kPunch = 1.25f, kPunchSeconds = 0.5f, kPunchElasticity = 0.65f;

  sg::Ref<sg::GameObject> offerButtons;
  sg::Ref<sg::Animator> animator;
  sg::Ref<sg::Image> itemImage;
  std::string collectedSprite;
  sg::Ref<sg::Transform> itemTransform;
  std::vector<std::string> cheers;
  sg::Ref<sg::Text> cheerText;
  sg::Ref<sg::Image> borderImage;
  std::string borderSuccessSprite;
  bool hideOnStart = false;

  void Start() override;
  // The caller shows the panel first; it destroys itself after delay seconds.
  void RewardCollected(float delay);

  bool collected() const { return collected_; }

 private:
  bool collected_ = false;
};

}  // namespace game

// The bonus level's score meter: kills fill it; at half the kill target the player's rocket is
// upgraded to the next model, at the full target the offered gun is won. The rewards are kept
// only when the player claims them on the win panel.
#pragma once

#include <string>
#include <vector>

#include "bonus/fwd.h"
#include "platform/animator.h"
#include "platform/component.h"
#include "platform/game_object.h"
#include "platform/object.h"
#include "platform/particles.h"
#include "platform/ui_widgets.h"

namespace game {

class LevelSession;
class GunShop;

class BonusScoreMeter : public sg::Component {
 public:
  static void Reflect(sg::TypeBuilder<BonusScoreMeter>& r);

  // Markers along the meter: the start, the rocket reward, a middle mark and the gun reward.
  static constexpr int kMarkers = 4;
  static constexpr int kRocketMarker = 1, kGunMarker = 3;
  static constexpr float kFillSeconds = 0.3f;
  static constexpr float kPunch = 1.4f, kPunchSeconds = 1, kPunchElasticity = 0.65f;
  static constexpr int kPunchVibrato = 6;

  sg::Ref<sg::Image> scoreFiller;
  sg::Ref<sg::Slider> arrowSlider;
  float totalPoints = 15;
  std::vector<sg::Ref<sg::Image>> markerImages;
  std::vector<sg::Ref<sg::Animator>> markerAnimators;
  std::vector<std::string> markerSprites;  // [0] the marker worked toward, [1] a reached one
  // -1 before the meter started, 0 running, 1 rocket reached, 2 gun reached.
  int rewardStage = -1;
  sg::Ref<sg::Image> rocketImage;
  sg::Ref<sg::Image> gunImage;
  std::vector<std::string> rocketSprites;
  std::vector<std::string> gunSprites;
  bool gunRewardOff = false;
  sg::Ref<sg::GameObject> rewardPopup;
  sg::Ref<sg::Image> rewardPicture;
  std::vector<std::string> collectedSprites;
  sg::Ref<sg::ParticleSystem> collectEffect;
  sg::Ref<sg::Text> popupText;
  sg::Ref<sg::GameObject> rocketRewardPanel;
  sg::Ref<sg::GameObject> gunRewardPanel;
  sg::Ref<sg::GameObject> adButton;
  sg::Ref<sg::GameObject> noThanksButton;
  sg::Ref<sg::GameObject> claimButton;
  sg::Ref<BonusLevelManager> bonusLevel;
  sg::Ref<GunShop> gunShop;
  sg::Ref<LevelSession> session;

  void Start() override;

  void ShowPoints(float currentPoint);
  void ShowGun(int gun);
  void CheckMarkers();
  void ShowReward(int marker);

  float Fill() const { return fill_; }
  bool IsFull() const { return isFull_; }

 private:
  // Marker i shows a completed-sprite look and animates or rests.
  void Mark(int i, int sprite, bool animate);
  int RocketModel() const;

  float fill_ = 0;
  bool isFull_ = false;
};

}  // namespace game

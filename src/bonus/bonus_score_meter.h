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

class gamemanager;
class gunshopmanager;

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
  std::vector<sg::Ref<sg::Image>> rewardImg;
  std::vector<sg::Ref<sg::Animator>> anims;
  std::vector<std::string> completedSprites;  // [0] the marker worked toward, [1] a reached one
  // -1 before the meter started, 0 running, 1 rocket reached, 2 gun reached.
  int rewardNo = -1;
  sg::Ref<sg::Image> bombImg;
  sg::Ref<sg::Image> gunImg;
  std::vector<std::string> rocketSprite;
  std::vector<std::string> GunSprite;
  bool offGun = false;
  sg::Ref<sg::GameObject> rewardObj;
  sg::Ref<sg::Image> rewardInsideObj;
  std::vector<std::string> CollectedSprites;
  sg::Ref<sg::ParticleSystem> collectParticle;
  sg::Ref<sg::Text> popUpText;
  sg::Ref<sg::GameObject> RewardBombUIObj;
  sg::Ref<sg::GameObject> RewardGunUIObj;
  sg::Ref<sg::GameObject> rvButton;
  sg::Ref<sg::GameObject> NothanksButton;
  sg::Ref<sg::GameObject> normalButton;
  sg::Ref<bonusmanager> bsM;
  sg::Ref<gunshopmanager> gsM;
  sg::Ref<gamemanager> gM;

  void Start() override;

  void SetSlider(float currentPoint);
  void SetGunImg(int gNO);
  void CheckComplete();
  void MoveReward(int no);

  float slideVal() const { return slideVal_; }
  bool isBarEnd() const { return isBarEnd_; }

 private:
  // Marker i shows a completed-sprite look and animates or rests.
  void Mark(int i, int sprite, bool animate);
  int RocketModel() const;

  float slideVal_ = 0;
  bool isBarEnd_ = false;
};

}  // namespace game

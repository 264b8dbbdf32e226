// The meter of the plane levels' win panel: it fills toward the plane the finished plane level
// unlocks and then offers it (the air waves grant it through their own offer). In other modes
// it fills a rocket meter, shows the rocket reward, or plays a closing fill.
#pragma once

#include <string>
#include <vector>

#include "platform/animator.h"
#include "platform/audio.h"
#include "platform/component.h"
#include "platform/game_object.h"
#include "platform/object.h"
#include "platform/vecmath.h"
#include "shop/fwd.h"

namespace sg {
class Image;
class Text;
}  // namespace sg

namespace game {

class AirWaveManager;
class LevelInterface;
class LevelSession;

class RewardFillMeter : public sg::Component {
 public:
  static void Reflect(sg::TypeBuilder<RewardFillMeter>& r);

  static constexpr float kCloseSeconds = 2, kPlaneSeconds = 1.5f, kRocketSeconds = 1;
  static constexpr float kRvFill = 100, kFill = 20;

  float rocketFillTotal = 20;
  float rocketFillAmount = 20;
  bool isPlaneLevel = false;
  bool isRocketReward = false;
  bool isClosingFill = false;
  float planeFillPercent = 100;
  bool allPlanesDone = false;
  sg::Ref<sg::Image> fillImage;
  sg::Ref<sg::Text> percentText;
  sg::Ref<sg::AudioSource> fillAudio;
  std::vector<std::string> planeNames;
  std::vector<sg::Ref<sg::GameObject>> lockedPlanes;
  sg::Ref<sg::Text> unlockNameText;
  // The offer card's picture of the plane (the sprite tinted with its colour) and its name.
  sg::Ref<sg::Image> itemImage;
  sg::Ref<sg::Text> itemNameText;
  std::string planeSprite = "jet";
  std::vector<sg::Color> planeColors;  // as planeNames
  sg::Ref<sg::GameObject> unlockPanel;
  sg::Ref<sg::GameObject> retryButton;
  sg::Ref<sg::GameObject> meterContent;
  sg::Ref<sg::GameObject> nextButton;
  std::vector<sg::Ref<sg::GameObject>> offerButtons;
  sg::Ref<sg::GameObject> radialImage;
  sg::Ref<sg::GameObject> defendNextButton;
  sg::Ref<sg::Animator> unlockAnimator;
  sg::Ref<AirWaveManager> airWaves;

  // Run-time.
  int unlockedPlane = -1;
  float percent = 0;
  bool showingPercent = false;
  sg::Ref<LevelSession> session;
  sg::Ref<PlaneShop> planeShop;
  sg::Ref<LevelInterface> interface;

  void Awake() override;
  void Start() override;
  void Update() override;

  void FillRocket(bool isRv);
  void OfferExtraFillAd();
  void HideOffer();
  int PickRandomPlane();
  void CheckUnlock();

  // (1 − fill) × 100, rounded to the nearest integer with halves to even.
  static float PercentOf(float fill);

 private:
  void ShowPlaneToUnlock();
  void FillPlane();
  void FillTo(float to, float seconds, bool thenCheck);
  void RemoveMeter();
  void HideMeter();
  bool anyPlaneLeft() const;
  float fill() const;
};

}  // namespace game

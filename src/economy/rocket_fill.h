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

class AIManager;
class IngameUI;
class gamemanager;

class rocketFill : public sg::Component {
 public:
  static void Reflect(sg::TypeBuilder<rocketFill>& r);

  static constexpr float kCloseSeconds = 2, kPlaneSeconds = 1.5f, kRocketSeconds = 1;
  static constexpr float kRvFill = 100, kFill = 20;

  float RocketTotalAmountPref = 20;
  float RocketfillAmountPref = 20;
  bool isPlaneLevel = false;
  bool isReward = false;
  bool destroyObj = false;
  float planeFillPrecent = 100;
  bool allplaneDone = false;
  sg::Ref<sg::Image> Filler;
  sg::Ref<sg::Text> percentText;
  sg::Ref<sg::AudioSource> fillAudio;
  std::vector<std::string> planeName;
  std::vector<sg::Ref<sg::GameObject>> inActivePlane;
  sg::Ref<sg::Text> planeUnlocktext;
  // The offer card's picture of the plane (the sprite tinted with its colour) and its name.
  sg::Ref<sg::Image> itemImg;
  sg::Ref<sg::Text> itemNameText;
  std::string planeSprite = "jet";
  std::vector<sg::Color> planeColor;  // as planeName
  sg::Ref<sg::GameObject> Unlockpanel;
  sg::Ref<sg::GameObject> ButttonObj;
  sg::Ref<sg::GameObject> ChildObj;
  sg::Ref<sg::GameObject> NextButton;
  std::vector<sg::Ref<sg::GameObject>> ComboButton;
  sg::Ref<sg::GameObject> RadialImg;
  sg::Ref<sg::GameObject> defendNextButton;
  sg::Ref<sg::Animator> unlockAnim;
  sg::Ref<AIManager> aM;

  // Run-time.
  int planeUnlockNo = -1;
  float percent = 0;
  bool canDisplay = false;
  sg::Ref<gamemanager> gM;
  sg::Ref<shopmanager> sM;
  sg::Ref<IngameUI> UI;

  void Awake() override;
  void Start() override;
  void Update() override;

  void LoadRocket(bool isRv);
  void RvExtraFillRocket();
  void OnButtons();
  int SetrandomJet();
  void CheckUnlock();

  // (1 − fill) × 100, rounded to the nearest integer with halves to even.
  static float PercentOf(float fill);

 private:
  void SetImg();
  void LoadPlane();
  void FillTo(float to, float seconds, bool thenCheck);
  void RemoveMeter();
  void HideMeter();
  bool anyPlaneLeft() const;
  float fill() const;
};

}  // namespace game

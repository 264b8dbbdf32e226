// The gun shop of a level scene: which gun the turret fires, the gun shop panel, the badge of
// a newly offered gun, and the guns other features give away (the unlock meter, the offer
// after a win, the bonus level's chest and the defend level). Guns are never sold for coins.
//
// The reward counter "gunSHopNoPref" rises when a gun meter completes and falls with every
// gun unlocked; the meter reads it as a position among the guns not yet owned, the bonus and
// defend levels as a gun number.
#pragma once

#include <vector>

#include "platform/component.h"
#include "platform/game_object.h"
#include "platform/object.h"
#include "shop/fwd.h"

namespace game {

class IngameUI;
class RewardShower;
class ShooterCntrl;
class gamemanager;
class planeCntrlr;

class gunshopmanager : public sg::Component {
 public:
  static void Reflect(sg::TypeBuilder<gunshopmanager>& r);
  static inline sg::Ref<gunshopmanager> Instance;

  static constexpr int kGunButtonLevel = 2;  // the gun button shows above this level number
  static constexpr float kWinRewardSeconds = 2;

  // Saved; the scene's values are the defaults at read.
  int gunNoPref = 0;
  int gunSHopNoPref = 1;
  int gunShopindiPref = -1;

  sg::Ref<sg::GameObject> gunShop;
  sg::Ref<sg::GameObject> gunButton;
  std::vector<sg::Ref<shopItems>> AllShopItem;        // by gun number
  std::vector<sg::Ref<shopItems>> AvailableShopItem;  // the guns not yet owned, at run time
  sg::Ref<shopObj> sO;
  sg::Ref<planeCntrlr> pC;
  sg::Ref<ShooterCntrl> sC;
  sg::Ref<IngameUI> UI;
  sg::Ref<gamemanager> gM;
  sg::Ref<RewardShower> rS;
  sg::Ref<sg::GameObject> gunIndi;
  sg::Ref<sg::GameObject> MainGunshopIndi;
  sg::Ref<sg::GameObject> RvGunBuyButton;

  // Run-time.
  sg::Ref<shopItems> currentShopItem;
  sg::Ref<shopItems> BroughtShopItem;
  sg::Ref<sg::GameObject> currentGunSelectedObj;
  int shopGno = 0;
  int currentGunrewardNo = 1;
  bool isRvLevel = false;

  void Awake() override;
  void Start() override;

  void OpenShop();
  void CloseShop();
  void UnlockGun(int gunNo);
  void BuyRvGunShopItem();
  void RewardGunShopItem(bool isSuccess);
  void RvWinGunShopItem();
  void GrantShopRweard(bool isSuccess);
  void RewardBonusGun();
  void FreeGunDefendReward(float delay);
  void SetShopGunReward(bool IsFilled);
  int SetBonusGunReward();
  void SaveBonusGun(int gNo);
  void ReduceGunCount();
  void SetGunIndiPref(int no);
  void CheckIndicator();
  void TurnOffIndicator();
  void StopPlane();
  void MovePlane();

  int gunsLeft() const;

 private:
  bool isDefendLevel() const;
  sg::Ref<sg::GameObject> coveredMenu_;
  void Grant(int gunNo);
};

}  // namespace game

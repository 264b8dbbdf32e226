// The gun shop of a level scene: which gun the turret fires, the gun shop panel, the badge of
// a newly offered gun, and the guns other features give away (the unlock meter, the offer
// after a win, the bonus level's chest and the defend level). Guns are never sold for coins.
//
// The reward counter (saved as "gunSHopNoPref") rises when a gun meter completes and falls with every
// gun unlocked; the meter reads it as a position among the guns not yet owned, the bonus and
// defend levels as a gun number.
#pragma once

#include <vector>

#include "platform/component.h"
#include "platform/game_object.h"
#include "platform/object.h"
#include "shop/fwd.h"

namespace game {

class LevelInterface;
class RewardCelebration;
class GunTurret;
class LevelSession;
class PlayerPlane;

class GunShop : public sg::Component {
 public:
  static void Reflect(sg::TypeBuilder<GunShop>& r);
  static inline sg::Ref<GunShop> Instance;

  static constexpr int kGunButtonLevel = 2;  // the gun button shows above this level number
  static constexpr float kWinRewardSeconds = 2;

  // Saved; the scene's values are the defaults at read.
  int selectedGun = 0;
  int rewardCounter = 1;
  int newGunBadge = -1;

  sg::Ref<sg::GameObject> shopPanel;
  sg::Ref<sg::GameObject> gunButton;
  std::vector<sg::Ref<ShopEntry>> entries;        // by gun number
  std::vector<sg::Ref<ShopEntry>> unownedGuns;  // the guns not yet owned, at run time
  sg::Ref<ShopStage> stage;
  sg::Ref<PlayerPlane> playerPlane;
  sg::Ref<GunTurret> turret;
  sg::Ref<LevelInterface> interface;
  sg::Ref<LevelSession> session;
  sg::Ref<RewardCelebration> celebration;
  sg::Ref<sg::GameObject> gunBadge;
  sg::Ref<sg::GameObject> shopBadge;
  sg::Ref<sg::GameObject> gunAdButton;

  // Run-time.
  sg::Ref<ShopEntry> currentEntry;
  sg::Ref<ShopEntry> selectedEntry;
  sg::Ref<sg::GameObject> selectedGunMark;
  int offeredGun = 0;
  int rewardGun = 1;
  bool isAdLevel = false;

  void Awake() override;
  void Start() override;

  void OpenShop();
  void CloseShop();
  void SelectGun(int gun);
  void BuyEntryWithAd();
  void GrantEntry(bool isSuccess);
  void ClaimWinGun();
  void GrantWinGun(bool isSuccess);
  void GrantRewardGun();
  void GrantDefendGun(float delay);
  void ChooseMeterGun(bool meterFilled);
  int ChooseBonusGun();
  void MarkBonusGun(int gun);
  void LowerRewardCounter();
  void SetBadge(int gun);
  void ShowBadges();
  void HideBadges();
  void StopPlane();
  void MovePlane();

  int gunsLeft() const;

 private:
  bool isDefendLevel() const;
  sg::Ref<sg::GameObject> coveredMenu_;
  void Grant(int gun);
};

}  // namespace game

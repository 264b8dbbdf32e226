// The plane and skin shop of a level scene. It keeps the player's choice of plane and skin
// (a common skin is a texture, an epic one a texture plus extra parts for each plane model),
// works out the texture and extra parts for any plane, runs the shop panel with its tabs,
// marks new items with badges, and grants the skin and double-gun rewards other levels offer.
// It also holds the game's coin flights and the notice shown when no rewarded ad is ready.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/animator.h"
#include "platform/assets.h"
#include "platform/component.h"
#include "platform/game_object.h"
#include "platform/object.h"
#include "platform/transform.h"
#include "platform/vecmath.h"
#include "shop/fwd.h"

namespace sg {
class Image;
class Text;
}  // namespace sg

namespace game {

class IngameUI;
class ParticleControlScript;
class RewardShower;
class gamemanager;
class planeCntrlr;

class shopmanager : public sg::Component {
 public:
  static void Reflect(sg::TypeBuilder<shopmanager>& r);
  static inline sg::Ref<shopmanager> Instance;

  // Class-wide: the daily panel opens by itself once per run of the program.
  struct ClassWideFlags {
    bool isDailyOpen = false;
  };
  static ClassWideFlags& flags(sg::World& world);

  static constexpr int kDailyOpenLevel = 2;
  static constexpr int kDailyButtonLevel = 1;  // the daily button hides up to this level number
  static constexpr int kBladeSkin = 4;          // the epic skin that replaces the normal blade
  static constexpr float kEndPartValue = 200;
  static constexpr float kBaseWinDelay = 3, kRocketWinDelay = 2;

  // Saved choice, read on creation.
  int planeNoPref = 0;
  int planeSkinSelectNoPref = 0;  // 0 common, 1 epic
  int planeCommonSkinNoPref = 0;
  int planeEpicSkinNoPref = -1;
  int dayNoPref = 0;
  int planeShopindiPref = -1;
  int skinShopindiPref = -1;

  sg::Ref<planeCntrlr> pC;
  sg::Ref<IngameUI> UI;
  sg::Ref<gamemanager> gM;
  std::vector<std::shared_ptr<sg::Material>> jetCommonMat;
  std::vector<std::shared_ptr<sg::Material>> jetEpicMat;
  sg::Ref<sg::Transform> epicExtraObj;  // child k: epic skin k; its child p: plane p
  sg::Ref<sg::GameObject> normalBlade;
  std::vector<sg::Ref<shopItems>> availableJets;

  // Panel.
  sg::Ref<sg::GameObject> shopPanel;
  std::vector<sg::Ref<sg::GameObject>> containerObj;  // one per tab; child 0 holds its items
  std::vector<sg::Ref<sg::Animator>> headerObj;       // one per tab
  std::vector<sg::Color> containerColor;
  sg::Ref<sg::Image> containerImg;
  sg::Ref<sg::GameObject> levelLockObj;
  sg::Ref<shopObj> sO;

  // Daily rewards (the calendar is linked as an object and called by its operation names).
  sg::Ref<sg::GameObject> dailyRewardPanel;
  sg::Ref<sg::GameObject> dailyRewardSkinUnlockPanel;
  sg::Ref<sg::GameObject> dR;
  sg::Ref<sg::GameObject> dailyRewardObj;

  // Rewards.
  std::vector<sg::Ref<shopItems>> baseRewardShop;  // epic skins in skin order
  sg::Ref<sg::Text> baseSkinName;
  sg::Ref<sg::Image> baseSkinImg;  // the offered skin's picture, tinted with the skin's colour
  sg::Ref<sg::GameObject> doubleGunButton;
  sg::Ref<sg::GameObject> doubleGunActivePanel;

  // Badges.
  sg::Ref<sg::GameObject> MainshopIndi;
  sg::Ref<sg::GameObject> JetIndi;
  sg::Ref<sg::GameObject> SkinIndi;

  sg::Ref<sg::Animator> menuNoAds;
  sg::Ref<RewardShower> rS;
  sg::Ref<ParticleControlScript> shopPS;
  sg::Ref<ParticleControlScript> EndPS;
  sg::Ref<sg::Transform> cashPos;

  // Run-time.
  sg::Ref<shopItems> currentShopItem;
  sg::Ref<sg::GameObject> currentJetSelectedObj;
  sg::Ref<sg::GameObject> currentSkinSelectedObj;
  std::vector<sg::Ref<shopItems>> epicSkinsShopNew;
  int baseRewardNo = -1;
  int shopClickedNo = -1;

  void Awake() override;
  void Start() override;

  // Selection.
  void UnlockJet(int planeNo);
  void UnlockJetSkin(int selectNo, int matNo);

  // Skin appearance.
  std::shared_ptr<sg::Material> SetJetSkin();
  std::shared_ptr<sg::Material> ShopObjSetJetSkin(int SelectedNo, int skinNo, sg::Transform* planeObj, int jetNo,
                                                  sg::GameObject* normalBldObj);
  void SetEpicExtras(sg::Transform* planeObj, int jetNo, sg::GameObject* normalBldObj, int SKinNo);
  void TurnOffExtras(sg::Transform* planeObj);
  // Dresses the scene's player plane in the current choice (the plane calls it by name).
  void ApplyJetSkin();

  // Panel.
  void OpenShop();
  void OpenUnlockShop();
  void CloseShop();
  void ShopClick(int shopNo);
  void BuyShopItem();
  void BuyRvShopItem();
  void RewardShopItem(bool isSuccess);
  void StopPlane();
  void MovePlane();

  // Badges.
  void SetIndiPref(bool isPlane, int no);
  void CheckIndicator();
  void TurnOffIndicator();

  // Rewards.
  int AssignRewardPlane(int planeNo);
  // A random epic skin not yet owned, taken off the list; null when none is left (a daily
  // skin card then pays coins).
  shopItems* AssignDailySkin();
  // With no epic skin left to offer the offer is skipped and baseRewardNo stays -1.
  void AssignBaseRewardSkin(int cNo);
  void RvBaseSkinReward(bool isRv);
  void RvRocketSkinReward(bool isRv);
  void GrantEpicSkinBoss();
  void GrantDoubleGunReward();

  // Daily rewards.
  void openDailyReward();
  void GrantDailyReward();
  void OpenDailyUnlockPanel(int val);
  void DayComplete();

  // Shared services.
  void PlayCashPart(float x, float y, float val, bool isDaily);
  void PlayEndPart(float x, float y);
  void NoAdsMenu();

  int currentTab() const { return currentTab_; }

 private:
  void SkinReward(bool isRv, bool isBase);
  void CoverMenu(bool cover);
  void Win(bool isBase, float delay);
  static std::shared_ptr<sg::Material> Skin(const std::vector<std::shared_ptr<sg::Material>>& list, int i);
  void ShowExtra(sg::Transform* planeObj, int skinNo, int jetNo);

  int currentTab_ = 0;
  sg::Ref<sg::GameObject> coveredMenu_;
  bool openedBeforeStart_ = false;
};

}  // namespace game

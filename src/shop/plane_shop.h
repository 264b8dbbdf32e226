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

class LevelInterface;
class CoinFlight;
class RewardCelebration;
class LevelSession;
class PlayerPlane;

class PlaneShop : public sg::Component {
 public:
  static void Reflect(sg::TypeBuilder<PlaneShop>& r);
  static inline sg::Ref<PlaneShop> Instance;

  // Class-wide: the daily panel opens by itself once per run of the program.
  struct ClassWideFlags {
    bool dailyOpened = false;
  };
  static ClassWideFlags& flags(sg::World& world);

  static constexpr int kDailyOpenLevel = 2;
  static constexpr int kDailyButtonLevel = 1;  // the daily button hides up to this level number
  static constexpr int kBladeSkin = 4;          // the epic skin that replaces the normal blade
  static constexpr float kEndRewardValue = 200;
  static constexpr float kBaseWinDelay = 3, kRocketWinDelay = 2;

  // Saved choice, read on creation.
  int selectedPlane = 0;
  int skinKind = 0;  // 0 common, 1 epic
  int commonSkin = 0;
  int epicSkin = -1;
  int dailyCardsClaimed = 0;
  int newPlaneBadge = -1;
  int newSkinBadge = -1;

  sg::Ref<PlayerPlane> playerPlane;
  sg::Ref<LevelInterface> interface;
  sg::Ref<LevelSession> session;
  std::vector<std::shared_ptr<sg::Material>> commonSkinMaterials;
  std::vector<std::shared_ptr<sg::Material>> epicSkinMaterials;
  sg::Ref<sg::Transform> epicExtras;  // child k: epic skin k; its child p: plane p
  sg::Ref<sg::GameObject> normalBlade;
  std::vector<sg::Ref<ShopEntry>> unownedPlanes;

  // Panel.
  sg::Ref<sg::GameObject> shopPanel;
  std::vector<sg::Ref<sg::GameObject>> tabs;  // one per tab; child 0 holds its items
  std::vector<sg::Ref<sg::Animator>> tabHeaders;       // one per tab
  std::vector<sg::Color> tabColors;
  sg::Ref<sg::Image> tabBackground;
  sg::Ref<sg::GameObject> levelLock;
  sg::Ref<ShopStage> stage;

  // Daily rewards (the daily card is linked as an object and called by its operation names).
  sg::Ref<sg::GameObject> dailyPanel;
  sg::Ref<sg::GameObject> dailySkinPanel;
  sg::Ref<sg::GameObject> nextDailyCard;
  sg::Ref<sg::GameObject> dailyButton;

  // Rewards.
  std::vector<sg::Ref<ShopEntry>> epicSkinOffers;  // epic skins in skin order
  sg::Ref<sg::Text> offeredSkinName;
  sg::Ref<sg::Image> offeredSkinImage;  // the offered skin's picture, tinted with the skin's colour
  sg::Ref<sg::GameObject> doubleGunButton;
  sg::Ref<sg::GameObject> doubleGunActivePanel;

  // Badges.
  sg::Ref<sg::GameObject> shopBadge;
  sg::Ref<sg::GameObject> planeBadge;
  sg::Ref<sg::GameObject> skinBadge;

  sg::Ref<sg::Animator> noAdsNotice;
  sg::Ref<RewardCelebration> celebration;
  sg::Ref<CoinFlight> payoutFlight;
  sg::Ref<CoinFlight> endFlight;
  sg::Ref<sg::Transform> cashCounter;

  // Run-time.
  sg::Ref<ShopEntry> currentEntry;
  sg::Ref<sg::GameObject> selectedPlaneMark;
  sg::Ref<sg::GameObject> selectedSkinMark;
  std::vector<sg::Ref<ShopEntry>> unownedEpicSkins;
  int offeredSkin = -1;
  int lastClickedPlane = -1;

  void Awake() override;
  void Start() override;

  // Selection.
  void SelectPlane(int plane);
  void SelectSkin(int kind, int skin);

  // Skin appearance.
  std::shared_ptr<sg::Material> CurrentSkinMaterial();
  std::shared_ptr<sg::Material> DressPlaneModel(int kind, int skin, sg::Transform* extras, int plane,
                                                sg::GameObject* blade);
  void ShowEpicExtras(sg::Transform* extras, int plane, sg::GameObject* blade, int skin);
  void HideEpicExtras(sg::Transform* extras);
  // Dresses the scene's player plane in the current choice (the plane calls it by name).
  void ApplyPlaneSkin();

  // Panel.
  void OpenShop();
  void OpenUnlockShop();
  void CloseShop();
  void ShowTab(int tab);
  void BuyEntry();
  void BuyEntryWithAd();
  void GrantEntry(bool isSuccess);
  void StopPlane();
  void MovePlane();

  // Badges.
  void SetBadge(bool isPlane, int item);
  void ShowBadges();
  void HideBadges();

  // Rewards.
  int PlaneAtPosition(int cursor);
  // A random epic skin not yet owned, taken off the list; null when none is left (a daily
  // skin card then pays coins).
  ShopEntry* DrawDailySkin();
  // With no epic skin left to offer the offer is skipped and offeredSkin stays -1.
  void OfferEpicSkin(int skin);
  void ClaimBaseSkin(bool isRv);
  void ClaimRocketSkin(bool isRv);
  void GrantOfferedSkin();
  void ClaimDoubleGun();

  // Daily rewards.
  void OpenDailyPanel();
  void ClaimDailyCard();
  void OpenDailySkinPanel(int skin);
  void CountDailyCard();

  // Shared services.
  void FlyPayout(float x, float y, float value, bool isDaily);
  void FlyEndReward(float x, float y);
  void ShowNoAdsNotice();

  int currentTab() const { return currentTab_; }

 private:
  void ClaimSkin(bool isRv, bool isBase);
  void CoverMenu(bool cover);
  void Win(bool isBase, float delay);
  static std::shared_ptr<sg::Material> Skin(const std::vector<std::shared_ptr<sg::Material>>& list, int i);
  void ShowExtra(sg::Transform* extras, int skin, int plane);

  int currentTab_ = 0;
  sg::Ref<sg::GameObject> coveredMenu_;
  bool openedBeforeStart_ = false;
};

}  // namespace game

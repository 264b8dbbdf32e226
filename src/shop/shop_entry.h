// One entry of a shop: a plane, a gun, a common skin or an epic skin. It knows its price and
// the level from which it can be had, whether the player owns it (saved under the entry's own
// object name, so renaming the object loses the purchase), how to select it once owned, how to
// buy it with coins or unlock it as a reward, and which rewarded-ad placement unlocks it.
#pragma once

#include <string>

#include "platform/component.h"
#include "platform/game_object.h"
#include "platform/object.h"
#include "shop/fwd.h"

namespace sg {
class Button;
class Text;
}  // namespace sg

namespace game {

class LevelInterface;
class AdOfferReporter;

class ShopEntry : public sg::Component {
 public:
  static void Reflect(sg::TypeBuilder<ShopEntry>& r);

  // Kind: a plane, a gun, else a skin of category skinKind (0 common, 1 epic).
  bool isPlane = false;
  bool isGun = false;
  int skinKind = 0;
  int number = 0;             // plane model, gun or skin number
  int price = 0;          // coin price (skins)
  int unlockLevel = 0;  // zero-based level number from which it can be had
  bool ownedFromStart = false;
  sg::Ref<sg::Text> itemNameText;
  std::string itemName;
  std::string placementSuffix;  // suffix of its placement and money events

  sg::Ref<sg::GameObject> availableLook;
  sg::Ref<sg::GameObject> unavailableLook;
  sg::Ref<sg::GameObject> ownedLook;
  sg::Ref<sg::GameObject> lockedLook;
  sg::Ref<sg::GameObject> buyButtons;
  sg::Ref<sg::Button> coinButton;
  sg::Ref<sg::Text> priceText;
  sg::Ref<sg::GameObject> levelLock;
  sg::Ref<sg::Text> levelLockText;
  sg::Ref<sg::GameObject> selectedMark;
  sg::Ref<sg::GameObject> badge;

  sg::Ref<PlaneShop> planeShop;
  sg::Ref<GunShop> gunShop;
  sg::Ref<LevelInterface> interface;
  sg::Ref<ShopStage> stage;  // unset: the showcase of the entry's shop
  sg::Ref<AdOfferReporter> offerReporter;

  // Run-time: 1 when owned.
  int ownedFlag = 0;

  void Awake() override;

  bool owned() const { return ownedFlag == 1; }
  bool isSkin() const { return !isPlane && !isGun; }
  bool isEpicSkin() const { return isSkin() && skinKind != 0; }

  void Refresh();
  void OnCall() { Refresh(); }
  void OnButtonPress();
  void StartButtonPress();
  void ShowPrice(bool isStart);
  void Select();
  void ShowOwned();
  void ShowSelectedMark();
  void BuyWithCoins();
  void Unlock();
  std::string Placement() const;
  void SaveOwned();

 private:
  void Press(bool isStart);
  void HideOtherButtons();
  // This entry is no longer the one the shop's buy buttons act on.
  void ForgetAsCurrent();
  ShopStage* StageInUse() const;
  // The saved "new" mark this entry is compared with; none for common skins.
  bool HasBadge() const;
  int BadgeIndex() const;
  void ClearBadge();
};

}  // namespace game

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

class IngameUI;
class RvImpressCaller;

class shopItems : public sg::Component {
 public:
  static void Reflect(sg::TypeBuilder<shopItems>& r);

  // Kind: a plane, a gun, else a skin of category skinSelectNo (0 common, 1 epic).
  bool isJet = false;
  bool isGun = false;
  int skinSelectNo = 0;
  int sI = 0;             // plane model, gun or skin number
  int Money = 0;          // coin price (skins)
  int UnlocklevelNo = 0;  // zero-based level number from which it can be had
  bool isUnlocked = false;
  sg::Ref<sg::Text> itemNameText;
  std::string itemName;
  std::string rvLoction;  // suffix of its placement and money events

  sg::Ref<sg::GameObject> ActiveObj;
  sg::Ref<sg::GameObject> deactiveObj;
  sg::Ref<sg::GameObject> BroughtObj;
  sg::Ref<sg::GameObject> lockObj;
  sg::Ref<sg::GameObject> ButtonObj;
  sg::Ref<sg::Button> MoneyBuyButton;
  sg::Ref<sg::Text> BuyButtonPriceText;
  sg::Ref<sg::GameObject> LockedLevelObj;
  sg::Ref<sg::Text> LockedLevelText;
  sg::Ref<sg::GameObject> SelectedImg;
  sg::Ref<sg::GameObject> Indicator;

  sg::Ref<shopmanager> sM;
  sg::Ref<gunshopmanager> gsM;
  sg::Ref<IngameUI> UI;
  sg::Ref<shopObj> sO;  // unset: the showcase of the entry's shop
  sg::Ref<RvImpressCaller> rVI;

  // Run-time: 1 when owned.
  int skinunlockedNo = 0;

  void Awake() override;

  bool owned() const { return skinunlockedNo == 1; }
  bool isSkin() const { return !isJet && !isGun; }
  bool isEpicSkin() const { return isSkin() && skinSelectNo != 0; }

  void StarTFunction();
  void OnCall() { StarTFunction(); }
  void OnButtonPress();
  void StartButtonPress();
  void SetPriceValue(bool isStart);
  void SetItem();
  void ActiveItem();
  void SetSelectedImg();
  void BuyItem();
  void Unlock();
  std::string GetEventName() const;
  void SavePrefs();

 private:
  void Press(bool isStart);
  void HideOtherButtons();
  // This entry is no longer the one the shop's buy buttons act on.
  void ForgetAsCurrent();
  shopObj* Stage() const;
  // The saved "new" mark this entry is compared with; none for common skins.
  bool HasBadge() const;
  int BadgeIndex() const;
  void ClearBadge();
};

}  // namespace game

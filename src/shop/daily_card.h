// One card of the daily calendar: coins, or on a skin day an epic plane skin. Cards are
// claimed one at a time in order; the panel's DailyPanel runs the wait between them.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/component.h"
#include "platform/object.h"
#include "platform/vecmath.h"
#include "shop/fwd.h"

namespace sg {
class Animator;
class GameObject;
class Image;
class Text;
}  // namespace sg

namespace game {

class DailyPanel;
class AnalyticsReporter;

class DailyCard : public sg::Component {
 public:
  static void Reflect(sg::TypeBuilder<DailyCard>& r);

  bool isSkinDay = false;  // a skin day
  int coins = 0;           // coins of a coin day

  std::vector<sg::Ref<sg::GameObject>> shownWhenLocked;
  std::vector<sg::Ref<sg::GameObject>> shownWhenClaimable;
  std::vector<sg::Ref<sg::GameObject>> shownWhenClaimed;
  sg::Ref<sg::GameObject> coinPicture;
  sg::Ref<sg::Text> coinsText;
  sg::Ref<sg::GameObject> fadedCoins;  // the faded coins of a claimed coin day
  sg::Ref<sg::Text> dayText;
  sg::Ref<sg::Animator> dayAnimator;  // plays while the card is claimable
  sg::Ref<sg::Image> header;
  sg::Color lockedColor = sg::Color(0.55f, 0.55f, 0.6f, 1);
  sg::Color claimableColor = sg::Color(1, 0.75f, 0.1f, 1);
  sg::Color claimedColor = sg::Color(0.3f, 0.8f, 0.35f, 1);

  // Skin days.
  std::vector<sg::Ref<sg::GameObject>> skinDayObjects;
  std::vector<std::string> skinSprites;  // pictures by epic skin number
  sg::Ref<sg::Image> skinImage;
  sg::Ref<sg::Text> skinNameText;  // the offered skin's name; the picture takes the skin's colour

  sg::Ref<sg::GameObject> adIcon;  // the card can be claimed early with an ad
  sg::Ref<DailyCard> nextCard;

  sg::Ref<PlaneShop> planeShop;
  sg::Ref<DailyPanel> dailyPanel;

  // Run-time.
  int day = 0;                   // position among the sibling cards + 1
  int grantedSkin = -1;     // the epic skin this card granted, -1 before
  sg::Ref<ShopEntry> offeredSkin;           // the epic skin this skin day offers

  void Awake() override;
  void Start() override;

  void SetReward();
  // claimed: cards claimed so far.
  void ShowState(int claimed);
  void ShowClaimed();
  void ShowClaimable();
  void ShowLocked();
  // The card's ad button: claims it early.
  void ClaimWithAd();
  void GrantReward(bool isSuccess);

  std::string savedKey() const;

 private:
  PlaneShop* shop() const;
  DailyPanel* timer() const;
};

}  // namespace game

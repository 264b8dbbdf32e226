// One card of the daily calendar: coins, or on a skin day an epic plane skin. Cards are
// claimed one at a time in order; the panel's DailyTimer runs the wait between them.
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

class DailyTimer;
class pluginScript;

class DailyReward : public sg::Component {
 public:
  static void Reflect(sg::TypeBuilder<DailyReward>& r);

  bool isSpecial = false;  // a skin day
  int money = 0;           // coins of a coin day

  std::vector<sg::Ref<sg::GameObject>> _activeOnUnavailable;
  std::vector<sg::Ref<sg::GameObject>> _activeOnAvailable;
  std::vector<sg::Ref<sg::GameObject>> _activeOnClaimed;
  sg::Ref<sg::GameObject> moneyObj;
  sg::Ref<sg::Text> moneyText;
  sg::Ref<sg::GameObject> moneyTransparent;  // the faded coins of a claimed coin day
  sg::Ref<sg::Text> _dayText;
  sg::Ref<sg::Animator> dayAnim;  // plays while the card is claimable
  sg::Ref<sg::Image> headerObj;
  sg::Color DeactiveColor = sg::Color(0.55f, 0.55f, 0.6f, 1);
  sg::Color ActiveColor = sg::Color(1, 0.75f, 0.1f, 1);
  sg::Color ClaimedColor = sg::Color(0.3f, 0.8f, 0.35f, 1);

  // Skin days.
  std::vector<sg::Ref<sg::GameObject>> specialObj;
  std::vector<std::string> skins;  // pictures by epic skin number
  sg::Ref<sg::Image> specialImage;
  sg::Ref<sg::Text> skinNameText;  // the offered skin's name; the picture takes the skin's colour

  sg::Ref<sg::GameObject> AdsIcon;  // the card can be claimed early with an ad
  sg::Ref<DailyReward> NextDr;

  sg::Ref<shopmanager> sM;
  sg::Ref<DailyTimer> dT;

  // Run-time.
  int dayNo = 0;                   // position among the sibling cards + 1
  int savedDailyShopPref = -1;     // the epic skin this card granted, -1 before
  sg::Ref<shopItems> sI;           // the epic skin this skin day offers

  void Awake() override;
  void Start() override;

  void SetReward();
  // dayno: cards claimed so far.
  void SetState(int dayno);
  void Completed();
  void Active();
  void Locked();
  // The card's ad button: claims it early.
  void RvGrandReward();
  void GrantReward(bool isSuccess);

  std::string savedKey() const;

 private:
  shopmanager* shop() const;
  DailyTimer* timer() const;
};

}  // namespace game

// The unlock meter of the win panel: every won level adds a share to a saved progress; at
// 100 % it offers the next plane or, in turn, the next gun, which the player takes with a
// rewarded ad or declines. A meter that would complete in missions 5, 10, 15, ... waits and
// completes one level later.
#pragma once

#include <string>
#include <vector>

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

class IngameUI;
class RewardShower;

class RewardLoader : public sg::Component {
 public:
  static void Reflect(sg::TypeBuilder<RewardLoader>& r);

  static constexpr float kFifthShare = 0.2f, kLaterShare = 0.25f;
  static constexpr float kFillDelay = 0.2f, kFillSeconds = 0.3f;
  static constexpr int kHeldMission = 5;  // meters do not complete in multiples of this mission
  static constexpr float kCelebrationSeconds = 2.52f;

  float loadVal = 0.5f;
  sg::Ref<sg::Image> Filler;
  sg::Ref<sg::Text> percentText;
  std::vector<std::string> planeName;
  std::vector<std::string> gunName;
  std::vector<sg::Ref<shopItems>> planeShopItems;  // empty: the shop's plane entries by number
  sg::Ref<shopmanager> sM;                         // unset: the scene's shops
  sg::Ref<gunshopmanager> gsM;
  sg::Ref<IngameUI> UI;
  sg::Ref<sg::GameObject> UnlockPanel;
  sg::Ref<sg::Text> UnlockRewardText;
  sg::Ref<sg::Text> newItemText;
  // The offer card's picture of the item (the sprite tinted with the item's colour) and its name.
  sg::Ref<sg::Image> itemImg;
  sg::Ref<sg::Text> itemNameText;
  std::string planeSprite = "jet", gunSprite = "gun";
  std::vector<sg::Color> planeColor;  // by plane number
  std::vector<sg::Color> gunColor;    // by gun number

  // Saved state, read when the meter begins.
  float rewardLoadFillerPref = 0;
  float rewradFirstLoad = 0;
  int planeUnlockNoPref = 0;
  int isPlaneReward = 0;
  int rewardUnlockedNo = 0;

  // Run-time.
  int planeRewardNo = 0;
  std::string rewardName;
  bool canDisplay = false;

  void Start() override;
  void Update() override;

  void RVBuyItems();
  void RvBuyPlane();
  void RvBuyGun();
  void BuyPlane(bool success);
  void BuyGun(bool success);
  void NoThanks();

  // The share added per level for the saved state.
  static float ShareFor(int rewardUnlockedNo, float rewradFirstLoad, float designerShare);
  // Whether a progress may complete in this mission (levelNoPref + 1).
  static bool MayComplete(float progress, int mission);

  bool completed() const { return completed_; }
  // Reads the meter's saved values, each within its range (done as the level begins).
  void ReadSaved();

 private:
  void AddValue();
  // False when no item of the meter's kind is left: the meter switched kind and went.
  bool AssignReward();
  void CompleteMethod();
  void ShowPercent();
  void RequestClaim(void (RewardLoader::*grant)(bool));
  void RemoveMeter();
  void ShowItem(const std::string& name, const std::string& sprite, const std::vector<sg::Color>& colors, int no);
  float fill() const;
  shopItems* PlaneItem(int plane) const;
  // The shop's celebration panel, else the one on the offer.
  RewardShower* Celebration(const sg::Ref<RewardShower>& shops) const;

  float progress_ = 0;
  bool completed_ = false;
};

}  // namespace game

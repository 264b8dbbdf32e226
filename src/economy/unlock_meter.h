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

class LevelInterface;
class RewardCelebration;

class UnlockMeter : public sg::Component {
 public:
  static void Reflect(sg::TypeBuilder<UnlockMeter>& r);

  static constexpr float kFifthShare = 0.2f, kLaterShare = 0.25f;
  static constexpr float kFillDelay = 0.2f, kFillSeconds = 0.3f;
  static constexpr int kHeldMission = 5;  // meters do not complete in multiples of this mission
  static constexpr float kCelebrationSeconds = 2.52f;

  float sharePerLevel = 0.5f;
  sg::Ref<sg::Image> fillImage;
  sg::Ref<sg::Text> percentText;
  std::vector<std::string> planeNames;
  std::vector<std::string> gunNames;
  std::vector<sg::Ref<ShopEntry>> planeEntries;  // empty: the shop's plane entries by number
  sg::Ref<PlaneShop> planeShop;                         // unset: the scene's shops
  sg::Ref<GunShop> gunShop;
  sg::Ref<LevelInterface> interface;
  sg::Ref<sg::GameObject> offerPanel;
  sg::Ref<sg::Text> rewardNameText;
  sg::Ref<sg::Text> newItemText;
  // The offer card's picture of the item (the sprite tinted with the item's colour) and its name.
  sg::Ref<sg::Image> itemImage;
  sg::Ref<sg::Text> itemNameText;
  std::string planeSprite = "jet", gunSprite = "gun";
  std::vector<sg::Color> planeColors;  // by plane number
  std::vector<sg::Color> gunColors;    // by gun number

  // Saved state, read when the meter begins.
  float savedFill = 0;
  float firstCompleted = 0;
  int planeCursor = 0;
  int rewardKind = 0;
  int metersCompleted = 0;

  // Run-time.
  int offeredPlane = 0;
  std::string rewardKindName;
  bool showingPercent = false;

  void Start() override;
  void Update() override;

  void ClaimWithAd();
  void ClaimPlaneWithAd();
  void ClaimGunWithAd();
  void GrantPlane(bool success);
  void GrantGun(bool success);
  void Decline();

  // The share added per level for the saved state.
  static float ShareFor(int completed, float firstDone, float designerShare);
  // Whether a progress may complete in this mission (the level number + 1).
  static bool MayComplete(float progress, int mission);

  bool completed() const { return completed_; }
  // Reads the meter's saved values, each within its range (done as the level begins).
  void ReadSaved();

 private:
  void AddShare();
  // False when no item of the meter's kind is left: the meter switched kind and went.
  bool AssignReward();
  void Complete();
  void ShowPercent();
  void RequestClaim(void (UnlockMeter::*grant)(bool));
  void RemoveMeter();
  void ShowItem(const std::string& name, const std::string& sprite, const std::vector<sg::Color>& colors, int item);
  float fill() const;
  ShopEntry* PlaneEntry(int plane) const;
  // The shop's celebration panel, else the one on the offer.
  RewardCelebration* Celebration(const sg::Ref<RewardCelebration>& shops) const;

  float progress_ = 0;
  bool completed_ = false;
};

}  // namespace game

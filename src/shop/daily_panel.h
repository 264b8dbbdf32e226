// The daily calendar's panel: the wall-clock wait between two cards and the claim button.
// Its state lives in the store ("dayNoPref", "isDailyLockTimerPref", "LastTimeClicked"), so
// the wait runs across runs of the game and scenes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/component.h"
#include "platform/object.h"
#include "shop/fwd.h"

namespace sg {
class GameObject;
class Text;
}  // namespace sg

namespace game {

class DailyCard;

class DailyPanel : public sg::Component {
 public:
  static void Reflect(sg::TypeBuilder<DailyPanel>& r);

  sg::Ref<sg::Text> countdownText;
  sg::Ref<sg::GameObject> claimButton;
  sg::Ref<sg::GameObject> backButton;
  std::vector<sg::Ref<DailyCard>> cards;
  sg::Ref<PlaneShop> planeShop;
  float waitMs = 86'400'000;  // a day
  std::string allCollectedText = "ALL REWARDS COLLECTED!";

  // Run-time.
  std::uint64_t waitStartTicks = 0;  // 100 ns ticks of the local clock since year 1
  int claimable = 0;       // 1 while a card is claimable
  float remainingSeconds = 0;

  void Awake() override;
  void Start() override;
  void Update() override;

  void ShowCards();
  bool MakeClaimableWhenDue();
  void RestartWait();
  void SetClaimable(int value);
  // After a claim: the wait towards the next card shows again.
  void Claimed();
  // The back button: the panel goes and the plane flies on.
  void Close();

  // "23h 04m 09s".
  static std::string FormatRemaining(float seconds);
  // Seconds left of a wait of lengthMs begun at from, at now; a clock that reads earlier
  // than from wraps to a huge elapsed time, so the wait is over.
  static float Remaining(std::uint64_t now, std::uint64_t from, float lengthMs);

  int cardsClaimed() const;
  bool allClaimed() const;

 private:
  void ShowCountdown();
};

}  // namespace game

// The ad component: the one door to rewarded ads and interstitials. Around every ad it
// freezes the game (time scale 0) and silences it, and it reports the rewarded-ad funnel
// ("rvClicked", "rvWatched"). One instance lives for the whole run; later copies destroy
// their object on creation.
#pragma once

#include <functional>
#include <string>

#include "platform/component.h"
#include "platform/object.h"

namespace game {

class AdManager : public sg::Component {
 public:
  static void Reflect(sg::TypeBuilder<AdManager>& r);
  static inline sg::Ref<AdManager> Instance;

  void Awake() override;

  // Requests a rewarded ad for the placement. onComplete(true) when the reward is earned,
  // onComplete(false) when the ad ends without it. Returns false, and never calls
  // onComplete, when no ad is ready; otherwise what the service answered.
  bool ShowRewarded(const std::string& location, std::function<void(bool)> onComplete);
  // Shows an interstitial, then loads the next level scene. isDefendLevel has no effect.
  void ShowInterstitial(const std::string& location, bool isDefendLevel);

  void ReportRewardedClick(const std::string& location);
  void ReportRewardedWatched(const std::string& location);

 private:
  // The interface's zero-based level number (the saved one when no interface is loaded).
  int LevelNumber() const;
  void Freeze(bool frozen);
  void ShowNoAdsNotice();

  std::function<void()> continueAction_;
};

}  // namespace game

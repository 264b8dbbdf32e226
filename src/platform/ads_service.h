// The ads-and-analytics service the game talks to: rewarded ads, interstitials, analytics
// events, the privacy and terms screens and the rate-us pop-up. Components reach it with
// world().TryGet<AdsService>() and skip their calls when it is absent.
//
// LocalAdsService is the stand-in that ships with the game (there is no ad network): its ads
// take a set number of real seconds, so they run while the game holds the time scale at 0,
// and their outcome follows a mode chosen on the command line. Its screens are a state the
// renderer draws as an overlay panel. Everything the game asked for is recorded in order and
// written to the analytics sink.
#pragma once

#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/analytics_sink.h"
#include "platform/result.h"
#include "platform/world.h"

namespace sg {

class AdsService {
 public:
  virtual ~AdsService() = default;

  virtual void Init() = 0;
  virtual bool IsRewardedReady() const = 0;
  // Shows a rewarded ad; onComplete(earned) runs exactly once, on the main thread, also when
  // no ad could be shown. Returns whether an ad is being shown.
  virtual bool ShowRewarded(const std::string& placement, std::function<void(bool earned)> onComplete) = 0;
  // Shows an interstitial; onContinue runs exactly once when it is over (at once when none).
  virtual void ShowInterstitial(const std::string& placement, std::function<void()> onContinue) = 0;
  // An analytics event for the given back ends (a bit set of the service's targets).
  virtual void LogEvent(int target, const std::string& name, const AnalyticsParams& params) = 0;
  virtual void LogCustomEvent(const std::string& name, const AnalyticsParams& params) = 0;
  virtual bool ShouldShowPrivacySettings() const = 0;
  virtual void ShowPrivacySettings() = 0;
  virtual void ShowPrivacyPolicy() = 0;
  virtual void ShowTermsOfUse() = 0;
  virtual void ShowRateUs() = 0;
  virtual void RateUsPressed() = 0;
};

// How the local service's rewarded ads end.
enum class AdsMode {
  Ready,    // an ad is available and watched to the end: earned
  None,     // no ad available: not ready, and a request calls back false at once
  Decline,  // an ad is available but the player closes it: false after the ad's time
};
// "ready", "none", "decline"; nullopt for anything else.
std::optional<AdsMode> ParseAdsMode(std::string_view s);

enum class AdKind { Rewarded, Interstitial };
enum class AdResult { Watched, Declined, None, Shown };
const char* ToString(AdKind k);    // "rewarded", "interstitial"
const char* ToString(AdResult r);  // "watched", "declined", "none", "shown"

// The in-game screens of the service, drawn by the renderer while open.
enum class AdsScreen { None, PrivacySettings, PrivacyPolicy, TermsOfUse, RateUs };
const char* ToString(AdsScreen s);  // "none", "privacySettings", "privacyPolicy", "termsOfUse", "rateUs"

struct LocalAdsOptions {
  AdsMode mode = AdsMode::Ready;
  double adSeconds = 2.0;            // real seconds a rewarded ad lasts
  double interstitialSeconds = -1;   // below 0: the same as adSeconds
  bool privacySettingsRequired = false;  // the answer to ShouldShowPrivacySettings
};

// One request of the game, as recorded.
struct AdsCall {
  enum class Kind {
    Init, ShowRewarded, ShowInterstitial, LogEvent, LogCustomEvent,
    ShowPrivacySettings, ShowPrivacyPolicy, ShowTermsOfUse, ShowRateUs, RateUsPressed
  };
  Kind kind = Kind::Init;
  std::string name;                   // placement or event name
  AdResult result = AdResult::None;   // ad requests
  int target = 0;                     // LogEvent
  AnalyticsParams params;             // events
  double time = 0;                    // game seconds
};

class LocalAdsService : public AdsService, public System {
 public:
  // sink may be null (nothing written); it must outlive the service.
  LocalAdsService(World& world, LocalAdsOptions options = {}, AnalyticsSink* sink = nullptr);

  void Init() override;
  bool IsRewardedReady() const override;
  bool ShowRewarded(const std::string& placement, std::function<void(bool earned)> onComplete) override;
  void ShowInterstitial(const std::string& placement, std::function<void()> onContinue) override;
  void LogEvent(int target, const std::string& name, const AnalyticsParams& params) override;
  void LogCustomEvent(const std::string& name, const AnalyticsParams& params) override;
  bool ShouldShowPrivacySettings() const override { return options_.privacySettingsRequired; }
  void ShowPrivacySettings() override;
  void ShowPrivacyPolicy() override;
  void ShowTermsOfUse() override;
  void ShowRateUs() override;
  void RateUsPressed() override;

  // Counts the showing ad down in real time and calls back when it is over.
  void Update(World& world) override;

  const LocalAdsOptions& options() const { return options_; }
  void SetMode(AdsMode mode) { options_.mode = mode; }
  void SetSink(AnalyticsSink* sink) { sink_ = sink; }

  // The ad on screen now, if any (requests made while one shows wait their turn).
  struct ShowingAd {
    AdKind kind;
    std::string placement;
    double secondsLeft;
  };
  std::optional<ShowingAd> showing() const;
  int pendingAds() const { return static_cast<int>(queue_.size()); }

  AdsScreen currentScreen() const { return screen_; }
  void CloseScreen() { screen_ = AdsScreen::None; }

  // The latest calls, oldest first: at most kHistoryLimit, so a long session does not keep
  // every event it ever logged.
  static constexpr std::size_t kHistoryLimit = 512;
  const std::deque<AdsCall>& history() const { return history_; }
  // The ad requests of the history, in order.
  std::vector<AdsCall> adRequests() const;

 private:
  struct Pending {
    AdKind kind;
    std::string placement;
    bool earned;
    double secondsLeft;
    std::function<void(bool)> onRewarded;
    std::function<void()> onContinue;
  };
  void Record(AdsCall call);
  void OpenScreen(AdsScreen s, AdsCall::Kind kind, const char* callName);
  double Now() const;

  World& world_;
  LocalAdsOptions options_;
  AnalyticsSink* sink_;
  std::deque<Pending> queue_;
  AdsScreen screen_ = AdsScreen::None;
  std::deque<AdsCall> history_;
};

// Installs an analytics sink (writing to eventsFile when one is named) and a LocalAdsService
// that writes to it; the service is reachable as AdsService and as LocalAdsService, the sink
// as AnalyticsSink. Fails when the events file cannot be written.
Result<LocalAdsService*> InstallLocalAds(World& world, LocalAdsOptions options = {}, const std::string& eventsFile = {});

}  // namespace sg

/*
 * Plays the part of an ad service inside the process, with outcomes set by options_.mode instead
 * of a real ad. A show request is recorded, then queued with a duration, and Update counts the
 * queue down and runs the callbacks. Record is the common path for requests, events and screens:
 * it stamps the time, feeds the optional analytics sink and keeps a bounded history.
 * InstallLocalAds wires sink and service into a World.
 */
#include "platform/ads_service.h"

#include <memory>
#include <utility>


namespace sg {
namespace {

// The time is left unset here because Record fills it in.
AdsCall MakeCall(AdsCall::Kind kind, std::string name, AdResult result = AdResult::None) {
  AdsCall c;
  c.kind = kind;
  c.name = std::move(name);
  c.result = result;
  return c;
}

}  // namespace

// Matching is exact and case-sensitive; an unknown word gives nullopt, so the caller chooses
// between a default and an error.
std::optional<AdsMode> ParseAdsMode(std::string_view s) {
  if (s == "ready") return AdsMode::Ready;
  if (s == "none") return AdsMode::None;
  if (s == "decline") return AdsMode::Decline;
  return std::nullopt;
}

const char* ToString(AdKind k) { return k == AdKind::Rewarded ? "rewarded" : "interstitial"; }

const char* ToString(AdResult r) {
  switch (r) {
    case AdResult::Watched: return "watched";
    case AdResult::Declined: return "declined";
    case AdResult::None: return "none";
    case AdResult::Shown: return "shown";
  }
  // Reached only by a value outside the enumerators. Without a default label, compilers can warn
  // when a new enumerator is not handled.
  return "none";
}

const char* ToString(AdsScreen s) {
  switch (s) {
    case AdsScreen::None: return "none";
    case AdsScreen::PrivacySettings: return "privacySettings";
    case AdsScreen::PrivacyPolicy: return "privacyPolicy";
    case AdsScreen::TermsOfUse: return "termsOfUse";
    case AdsScreen::RateUs: return "rateUs";
  }
  return "none";
}

LocalAdsService::LocalAdsService(World& world, LocalAdsOptions options, AnalyticsSink* sink)
    : world_(world), options_(options), sink_(sink) {}

double LocalAdsService::Now() const { return world_.time().time; }

void LocalAdsService::Record(AdsCall call) {
  call.time = Now();
  if (sink_) {
    switch (call.kind) {
      case AdsCall::Kind::ShowRewarded:
        sink_->AdRequest(call.time, ToString(AdKind::Rewarded), call.name, ToString(call.result));
        break;
      case AdsCall::Kind::ShowInterstitial:
        sink_->AdRequest(call.time, ToString(AdKind::Interstitial), call.name, ToString(call.result));
        break;
      case AdsCall::Kind::LogEvent:
      case AdsCall::Kind::LogCustomEvent: sink_->Event(call.time, call.name, call.params); break;
      // The remaining kinds, Init and the screen calls, carry nothing but a name.
      default: sink_->Call(call.time, call.name); break;
    }
  }
  // One entry is added per call, so testing for equality is enough to hold the limit; the oldest
  // entry makes room.
  if (history_.size() == kHistoryLimit) history_.pop_front();
  history_.push_back(std::move(call));
}

void LocalAdsService::Init() { Record(MakeCall(AdsCall::Kind::Init, "Init")); }

// Decline still counts as ready: the ad can be shown, it just earns nothing.
bool LocalAdsService::IsRewardedReady() const { return options_.mode != AdsMode::None; }

bool LocalAdsService::ShowRewarded(const std::string& placement, std::function<void(bool earned)> onComplete) {
  if (options_.mode == AdsMode::None) {
    Record(MakeCall(AdsCall::Kind::ShowRewarded, placement, AdResult::None));
    // Without ads the callback runs inside this call, before the false is returned, so callers
    // must be ready for it that early.
    if (onComplete) onComplete(false);
    return false;
  }
  // The outcome is fixed and recorded at the request, although the callback hears it only when the
  // ad ends. A declined ad still returns true here and later reports false.
  const bool earned = options_.mode == AdsMode::Ready;
  Record(MakeCall(AdsCall::Kind::ShowRewarded, placement, earned ? AdResult::Watched : AdResult::Declined));
  queue_.push_back({AdKind::Rewarded, placement, earned, options_.adSeconds, std::move(onComplete), nullptr});
  return true;
}

void LocalAdsService::ShowInterstitial(const std::string& placement, std::function<void()> onContinue) {
  if (options_.mode == AdsMode::None) {
    Record(MakeCall(AdsCall::Kind::ShowInterstitial, placement, AdResult::None));
    if (onContinue) onContinue();
    return;
  }
  Record(MakeCall(AdsCall::Kind::ShowInterstitial, placement, AdResult::Shown));
  // A negative interstitialSeconds means that adSeconds applies; 0 is a valid length and ends at
  // the next Update.
  const double seconds = options_.interstitialSeconds >= 0 ? options_.interstitialSeconds : options_.adSeconds;
  queue_.push_back({AdKind::Interstitial, placement, false, seconds, nullptr, std::move(onContinue)});
}

void LocalAdsService::Update(World& world) {
  // Real seconds: the game holds the time scale at 0 while an ad shows.
  double dt = world.time().unscaledDeltaTime;
  // Several ads can end in one frame. With 0.1 s and 5 s queued and a frame of 0.25 s, the first
  // ends, 0.15 s is left over and the second drops to 4.85. An ad queued by a callback joins this
  // same loop.
  while (!queue_.empty()) {
    Pending& head = queue_.front();
    head.secondsLeft -= dt;
    // The small tolerance ends an ad whose remainder is only rounding error from repeated
    // subtraction.
    if (head.secondsLeft > 1e-9) return;
    dt = -head.secondsLeft;  // what is left of this frame goes to the next ad
    // head refers into the queue, so the entry is moved out before pop_front destroys it.
    Pending done = std::move(head);
    queue_.pop_front();
    // The callback may ask for another ad; the queue is consistent before it runs.
    if (done.kind == AdKind::Rewarded) {
      if (done.onRewarded) done.onRewarded(done.earned);
    } else if (done.onContinue) {
      done.onContinue();
    }
  }
}

// Returns a copy of the front ad's details, so the result stays valid after the ad is popped.
std::optional<LocalAdsService::ShowingAd> LocalAdsService::showing() const {
  if (queue_.empty()) return std::nullopt;
  const Pending& p = queue_.front();
  return ShowingAd{p.kind, p.placement, p.secondsLeft};
}

void LocalAdsService::LogEvent(int target, const std::string& name, const AnalyticsParams& params) {
  AdsCall c = MakeCall(AdsCall::Kind::LogEvent, name);
  // The target is kept in the history only; Record passes the sink just time, name and parameters.
  c.target = target;
  c.params = params;
  Record(std::move(c));
}

void LocalAdsService::LogCustomEvent(const std::string& name, const AnalyticsParams& params) {
  AdsCall c = MakeCall(AdsCall::Kind::LogCustomEvent, name);
  c.params = params;
  Record(std::move(c));
}

void LocalAdsService::OpenScreen(AdsScreen s, AdsCall::Kind kind, const char* callName) {
  // One screen is held at a time, so opening another replaces it.
  screen_ = s;
  Record(MakeCall(kind, callName));
}

void LocalAdsService::ShowPrivacySettings() {
  OpenScreen(AdsScreen::PrivacySettings, AdsCall::Kind::ShowPrivacySettings, "ShowPrivacySettings");
}
void LocalAdsService::ShowPrivacyPolicy() {
  OpenScreen(AdsScreen::PrivacyPolicy, AdsCall::Kind::ShowPrivacyPolicy, "ShowPrivacyPolicy");
}
void LocalAdsService::ShowTermsOfUse() {
  OpenScreen(AdsScreen::TermsOfUse, AdsCall::Kind::ShowTermsOfUse, "ShowTermsOfUse");
}
void LocalAdsService::ShowRateUs() { OpenScreen(AdsScreen::RateUs, AdsCall::Kind::ShowRateUs, "ShowRateUs"); }

void LocalAdsService::RateUsPressed() {
  // Closes only the rating screen; a press while another screen is open leaves that one, but is
  // still recorded.
  if (screen_ == AdsScreen::RateUs) screen_ = AdsScreen::None;
  Record(MakeCall(AdsCall::Kind::RateUsPressed, "RateUsPressed"));
}

// Filters the bounded history, so requests that have dropped out of it are missing; the order is
// oldest first.
std::vector<AdsCall> LocalAdsService::adRequests() const {
  std::vector<AdsCall> out;
  for (const AdsCall& c : history_)
    if (c.kind == AdsCall::Kind::ShowRewarded || c.kind == AdsCall::Kind::ShowInterstitial) out.push_back(c);
  return out;
}

Result<LocalAdsService*> InstallLocalAds(World& world, LocalAdsOptions options, const std::string& eventsFile) {
  // An existing sink is reused, so ads and other users of the World share one event stream.
  AnalyticsSink* sink = world.TryGet<AnalyticsSink>();
  if (!sink) sink = &world.Install(std::make_unique<AnalyticsSink>());
  if (!eventsFile.empty()) {
    // The file is opened before the service is touched, so a failure installs no service, though a
    // newly made sink stays in the World.
    if (auto r = sink->Open(eventsFile); !r) return MakeError(r.error());
  }
  if (LocalAdsService* existing = world.TryGet<LocalAdsService>()) {
    // A repeated install only swaps the sink; the options passed this time are ignored and the
    // running queue is kept.
    existing->SetSink(sink);
    return existing;
  }
  LocalAdsService& ads = world.Install(std::make_unique<LocalAdsService>(world, options, sink));
  // Also registers the object under its interface, so code that asks the World for AdsService gets
  // this one.
  world.Provide<AdsService>(&ads);
  return &ads;
}

}  // namespace sg

#include "services/ad_manager.h"

#include "platform/ads_service.h"
#include "platform/field_traits.h"
#include "platform/prefs.h"
#include "platform/world.h"
#include "services/audio_manager.h"
#include "session/level_interface.h"
#include "session/prefs_keys.h"
#include "session/scene_calls.h"

namespace game {

void AdManager::Reflect(sg::TypeBuilder<AdManager>& r) {
  r.Method("ReportRewardedClick", &AdManager::ReportRewardedClick);
  r.Method("ReportRewardedWatched", &AdManager::ReportRewardedWatched);
}

void AdManager::Awake() {
  if (Instance && Instance.get() != this) {
    world().Destroy(&gameObject());
    return;
  }
  Instance = this;
  world().DontDestroyOnLoad(&gameObject());
}

// The shop's notice that no ad is available: the plane shop's, else whatever in the scene
// offers the notice by that name (the shop's stand-in in scenes without a shop). A notice
// whose widget is not linked shows nothing, so the next one is taken.
void AdManager::ShowNoAdsNotice() {
  auto hasNotice = [](const sg::Component* c) {
    return c && c->alive() && c->type().FindMethod("ShowNoAdsNotice") && ReadLink(c, "noAdsNotice");
  };
  sg::Component* notice = FindComponentNamed(world(), "PlaneShop");
  if (!hasNotice(notice)) {
    notice = nullptr;
    for (sg::Component* c : world().FindObjectsOfType<sg::Component>())
      if (hasNotice(c)) {
        notice = c;
        break;
      }
  }
  if (notice) notice->CallMethod("ShowNoAdsNotice");
}

int AdManager::LevelNumber() const {
  if (LevelInterface* ui = LevelInterface::Instance.get()) return ui->levelNumber;
  return world().prefs().GetInt(keys::levelNoPref.name, keys::levelNoPref.def);
}

// An ad holds the game still and silent; it comes back at full volume, and the player's
// sound setting is applied again when the next level's interface starts.
void AdManager::Freeze(bool frozen) {
  if (AudioManager* audio = AudioManager::instance.get()) audio->Mute(frozen);
  world().time().timeScale = frozen ? 0.0f : 1.0f;
}

bool AdManager::ShowRewarded(const std::string& location, std::function<void(bool)> onComplete) {
  auto* ads = world().TryGet<sg::AdsService>();
  if (!ads || !ads->IsRewardedReady()) {
    world().time().timeScale = 1;
    ShowNoAdsNotice();
    return false;
  }
  ReportRewardedClick(location);
  if (AudioManager* audio = AudioManager::instance.get()) audio->Mute(true);
  world().time().timeScale = 0;
  sg::Ref<AdManager> self(this);
  sg::World* w = &world();
  return ads->ShowRewarded(location, [self, w, location, onComplete = std::move(onComplete)](bool success) {
    if (AudioManager* audio = AudioManager::instance.get()) audio->Mute(false);
    w->time().timeScale = 1;
    if (success && self) self->ReportRewardedWatched(location);
    if (onComplete) onComplete(success);
  });
}

void AdManager::ShowInterstitial(const std::string& location, bool isDefendLevel) {
  (void)isDefendLevel;
  Freeze(true);
  if (!continueAction_) {
    sg::World* w = &world();
    continueAction_ = [w] {
      if (AudioManager* audio = AudioManager::instance.get()) audio->Mute(false);
      w->time().timeScale = 1;
      if (LevelInterface* ui = LevelInterface::Instance.get()) ui->LoadNextLevel();
    };
  }
  if (auto* ads = world().TryGet<sg::AdsService>()) ads->ShowInterstitial(location, continueAction_);
  else continueAction_();  // no service to ask: carry on as if none was shown
}

void AdManager::ReportRewardedClick(const std::string& location) {
  auto* ads = world().TryGet<sg::AdsService>();
  if (!ads) return;
  ads->LogCustomEvent("rvClicked",
                      {{"location", location}, {"adReady", ads->IsRewardedReady() ? 1 : 0}, {"lastMissionID", LevelNumber()}});
}

void AdManager::ReportRewardedWatched(const std::string& location) {
  auto* ads = world().TryGet<sg::AdsService>();
  if (!ads) return;
  ads->LogCustomEvent("rvWatched", {{"location", location}, {"lastMissionID", LevelNumber()}});
}

SG_REGISTER_COMPONENT(AdManager)

}  // namespace game

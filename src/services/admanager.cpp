#include "services/admanager.h"

#include "platform/ads_service.h"
#include "platform/field_traits.h"
#include "platform/prefs.h"
#include "platform/world.h"
#include "services/audio_manager.h"
#include "session/ingame_ui.h"
#include "session/prefs_keys.h"
#include "session/scene_calls.h"

namespace game {

void admanager::Reflect(sg::TypeBuilder<admanager>& r) {
  r.Method("RvClickedEvent", &admanager::RvClickedEvent);
  r.Method("RvWatchedEvent", &admanager::RvWatchedEvent);
}

void admanager::Awake() {
  if (Instance && Instance.get() != this) {
    world().Destroy(&gameObject());
    return;
  }
  Instance = this;
  world().DontDestroyOnLoad(&gameObject());
}

// The shop's notice that no ad is available: the shop manager's, else whatever in the scene
// offers the notice by that name (the shop's stand-in in scenes without a shop). A notice
// whose widget is not linked shows nothing, so the next one is taken.
void admanager::ShowNoAdsNotice() {
  auto hasNotice = [](const sg::Component* c) {
    return c && c->alive() && c->type().FindMethod("NoAdsMenu") && ReadLink(c, "menuNoAds");
  };
  sg::Component* notice = FindComponentNamed(world(), "shopmanager");
  if (!hasNotice(notice)) {
    notice = nullptr;
    for (sg::Component* c : world().FindObjectsOfType<sg::Component>())
      if (hasNotice(c)) {
        notice = c;
        break;
      }
  }
  if (notice) notice->CallMethod("NoAdsMenu");
}

int admanager::LevelNo() const {
  if (IngameUI* ui = IngameUI::Instance.get()) return ui->levelNoPref;
  return world().prefs().GetInt(keys::levelNoPref.name, keys::levelNoPref.def);
}

// An ad holds the game still and silent; it comes back at full volume, and the player's
// sound setting is applied again when the next level's interface starts.
void admanager::Freeze(bool frozen) {
  if (AudioManager* am = AudioManager::instance.get()) am->Mute(frozen);
  world().time().timeScale = frozen ? 0.0f : 1.0f;
}

bool admanager::OnRewardButtonClicked(const std::string& location, std::function<void(bool)> onComplete) {
  auto* ads = world().TryGet<sg::AdsService>();
  if (!ads || !ads->IsRewardedReady()) {
    world().time().timeScale = 1;
    ShowNoAdsNotice();
    return false;
  }
  RvClickedEvent(location);
  if (AudioManager* am = AudioManager::instance.get()) am->Mute(true);
  world().time().timeScale = 0;
  sg::Ref<admanager> self(this);
  sg::World* w = &world();
  return ads->ShowRewarded(location, [self, w, location, onComplete = std::move(onComplete)](bool success) {
    if (AudioManager* am = AudioManager::instance.get()) am->Mute(false);
    w->time().timeScale = 1;
    if (success && self) self->RvWatchedEvent(location);
    if (onComplete) onComplete(success);
  });
}

void admanager::ShowInterstitialAds(const std::string& location, bool isDefend) {
  (void)isDefend;
  Freeze(true);
  if (!continueAction_) {
    sg::World* w = &world();
    continueAction_ = [w] {
      if (AudioManager* am = AudioManager::instance.get()) am->Mute(false);
      w->time().timeScale = 1;
      if (IngameUI* ui = IngameUI::Instance.get()) ui->LoadNewLevel();
    };
  }
  if (auto* ads = world().TryGet<sg::AdsService>()) ads->ShowInterstitial(location, continueAction_);
  else continueAction_();  // no service to ask: carry on as if none was shown
}

void admanager::RvClickedEvent(const std::string& location) {
  auto* ads = world().TryGet<sg::AdsService>();
  if (!ads) return;
  ads->LogCustomEvent("rvClicked",
                      {{"location", location}, {"adReady", ads->IsRewardedReady() ? 1 : 0}, {"lastMissionID", LevelNo()}});
}

void admanager::RvWatchedEvent(const std::string& location) {
  auto* ads = world().TryGet<sg::AdsService>();
  if (!ads) return;
  ads->LogCustomEvent("rvWatched", {{"location", location}, {"lastMissionID", LevelNo()}});
}

SG_REGISTER_COMPONENT(admanager)

}  // namespace game

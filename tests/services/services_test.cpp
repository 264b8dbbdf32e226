// The platform-service components: analytics formats, the ad wrapper's freeze and funnel,
// offer impressions, the sound table, haptics and the settings switches.
#include <gtest/gtest.h>
#include <gmock/gmock.h>

#include "platform/audio.h"
#include "services/ad_manager.h"
#include "services/audio_manager.h"
#include "services/analytics_reporter.h"
#include "services/ad_offer_reporter.h"
#include "services/settings_panel.h"
#include "services/vibration_manager.h"
#include "session/level_fixture.h"
#include "session/prefs_keys.h"

namespace game::test {
namespace {

using ::testing::ElementsAre;

// "name: key=value key=value" with the values as the service received them.
std::string Describe(const sg::AdsCall& c) {
  std::string s = c.name + ":";
  for (const auto& [k, v] : c.params) {
    s += " " + k + "=";
    // Each type leaves its own mark, quotes for text, true or false for bool and a trailing f for
    // float, so a test fails when a value is sent as another type: adReady=1 is an integer, not a
    // bool.
    std::visit([&](const auto& x) {
      using T = std::decay_t<decltype(x)>;
      if constexpr (std::is_same_v<T, std::string>) s += "'" + x + "'";
      else if constexpr (std::is_same_v<T, bool>) s += x ? "true" : "false";
      else if constexpr (std::is_same_v<T, float>) s += std::to_string(x).substr(0, std::to_string(x).find('.') + 2) + "f";
      else s += std::to_string(x);
    }, v);
  }
  return s;
}

class ServicesTest : public LevelFixture {
 protected:
  // Rebuilds the list from the whole history, in the order logged. Events whose names begin with
  // "mission" are dropped (rfind at position 0 tests the prefix), so the expected lists need not
  // name them.
  std::vector<std::string> Logged() {
    std::vector<std::string> out;
    for (const sg::AdsCall& c : ads->history())
      if ((c.kind == sg::AdsCall::Kind::LogEvent || c.kind == sg::AdsCall::Kind::LogCustomEvent) &&
          c.name.rfind("mission", 0) != 0)
        out.push_back(Describe(c));
    return out;
  }
  float Volume() { return world->Get<sg::Audio>().volume(); }
};

TEST_F(ServicesTest, AnalyticsEventsCarryTheirKeysInOrder) {
  Load("RocketRun");
  AnalyticsReporter& p = *AnalyticsReporter::Instance;
  p.OptionalLevelStarted(6);
  p.OptionalLevelCompleted(6);
  p.OptionalLevelFailed(6);
  // The first flag picks the name, false for count and true for level; the last picks the payment,
  // false for Cash and true for RV.
  p.UpgradePurchased(false, 3, 2, false);
  p.UpgradePurchased(true, 3, 11, true);
  p.JackPotBossStarted(4, 250.5f, 1, "Kong");
  p.JackPotBossFailed(4, 12, 1, "Kong");
  p.JackPotBossCompleted(4, 0, 1, "Kong");
  // true marks money spent, so 150 is reported as -150; the balance is passed through as given.
  p.MoneyTransaction(true, 150, 50, "bombCountUpgrade", "NO SHOP");
  p.MoneyTransaction(false, 2000, 2100, "Boss Kill Reward", "NO SHOP");
  EXPECT_THAT(Logged(), ElementsAre(
      "optionalLevelStarted: lastMissionID=6 optionalLevelName='BOSS RV FIGHT'",
      "optionalLevelCompleted: lastMissionID=6 optionalLevelType='BOSS RV FIGHT'",
      "optionalLevelFailed: lastMissionID=6 optionalLevelName='BOSS RV FIGHT'",
      "upgradePurchased: Name='count' lastMissionID=3 upgradePurchaseType='Cash' levelUpgrade=2",
      "upgradePurchased: Name='level' lastMissionID=3 upgradePurchaseType='RV' levelUpgrade=11",
      "JackPotBossStarted: lastMissionID=4 Bosshealth=250.5f bossID=1 bossName='Kong'",
      "JackPotBossFailed: lastMissionID=4 Bosshealth=12.0f bossID=1 bossName='Kong'",
      "JackPotBossCompleted: lastMissionID=4 Bosshealth=0.0f bossID=1 bossName='Kong'",
      "money transaction: amount=-150 balance=50 source='bombCountUpgrade' shopItem='NO SHOP'",
      "money transaction: amount=2000 balance=2100 source='Boss Kill Reward' shopItem='NO SHOP'"));
  for (const sg::AdsCall& c : ads->history()) {
    if (c.kind == sg::AdsCall::Kind::LogEvent) {
      EXPECT_EQ(c.target, AnalyticsReporter::kAnalyticsTarget);
    }
  }
}

// Compares addresses, so a second instance taking over with equal contents would still fail. The
// services created by the first scene must outlive the load of the second.
TEST_F(ServicesTest, PersistentServicesKeepOneInstanceAcrossScenes) {
  Load("RocketRun");
  AnalyticsReporter* first = AnalyticsReporter::Instance.get();
  AdManager* ad = AdManager::Instance.get();
  AudioManager* sound = AudioManager::instance.get();
  Load("BaseLevel");
  Frames(1);
  EXPECT_EQ(AnalyticsReporter::Instance.get(), first);
  EXPECT_EQ(AdManager::Instance.get(), ad);
  EXPECT_EQ(AudioManager::instance.get(), sound);
  EXPECT_EQ(world->FindObjectsOfType<AnalyticsReporter>().size(), 1u);
  int inits = 0;
  for (const sg::AdsCall& c : ads->history()) inits += c.kind == sg::AdsCall::Kind::Init;
  EXPECT_EQ(inits, 2);  // the copy still asks the service to set itself up
}

TEST_F(ServicesTest, RewardedAdFreezesMutesReportsAndGrants) {
  Load("RocketRun");
  // levelNoPref holds 0 and levelNumber 2, so the expected lastMissionID=2 shows that the ad
  // events take the level from the interface, not from the pref.
  prefs->SetInt(keys::levelNoPref.name, 0);
  Interface().levelNumber = 2;
  std::vector<bool> results;
  bool shown = AdManager::Instance->ShowRewarded("RVExtraCount", [&](bool ok) { results.push_back(ok); });
  EXPECT_TRUE(shown);
  EXPECT_EQ(world->time().timeScale, 0);
  EXPECT_EQ(Volume(), 0);
  // timeScale is 0 here, so the ad must come to its end without relying on scaled time; otherwise
  // play would stay frozen.
  Seconds(0.6);
  EXPECT_EQ(world->time().timeScale, 1);
  EXPECT_EQ(Volume(), 1);
  EXPECT_THAT(results, ElementsAre(true));
  EXPECT_THAT(Logged(), ElementsAre("rvClicked: location='RVExtraCount' adReady=1 lastMissionID=2",
                                    "rvWatched: location='RVExtraCount' lastMissionID=2"));
}

// Two ways to get nothing: a declined ad is logged as clicked and calls back with false, while an
// ad that is not ready logs nothing, makes no callback and returns false.
TEST_F(ServicesTest, DeclinedAndMissingAdsGrantNothing) {
  Load("RocketRun");
  std::vector<bool> results;
  ads->SetMode(sg::AdsMode::Decline);
  AdManager::Instance->ShowRewarded("DoubleGun", [&](bool ok) { results.push_back(ok); });
  Seconds(0.6);
  ads->SetMode(sg::AdsMode::None);
  // A scale other than 1 shows that the refused request still sets timeScale to 1, not back to
  // what it was.
  world->time().timeScale = 0.5f;
  bool shown = AdManager::Instance->ShowRewarded("DoubleGun", [&](bool ok) { results.push_back(ok); });
  EXPECT_FALSE(shown);
  EXPECT_EQ(world->time().timeScale, 1);
  Seconds(0.2);
  EXPECT_THAT(results, ElementsAre(false));  // the unready request never calls back
  EXPECT_THAT(Logged(), ElementsAre("rvClicked: location='DoubleGun' adReady=1 lastMissionID=0"));
}

// A stored 1 means sound off. The end of an ad sets the volume to 1 without regard to it, and the
// next load applies the setting again.
TEST_F(ServicesTest, SoundSwitchedOffComesBackAfterAnAdUntilTheNextLevel) {
  prefs->SetInt(keys::sound.name, 1);
  Load("RocketRun");
  EXPECT_EQ(Volume(), 0);
  EXPECT_TRUE(Find("/UI/Settings/SoundOff")->activeSelf());
  AdManager::Instance->ShowRewarded("RVExtraLevel", [](bool) {});
  Seconds(0.6);
  EXPECT_EQ(Volume(), 1);
  Load("RocketRun");
  EXPECT_EQ(Volume(), 0);
}

TEST_F(ServicesTest, SettingsSwitchesSaveAndApply) {
  Load("RocketRun");
  SettingsPanel& panel = *Interface().settings;
  panel.ToggleSound();
  EXPECT_EQ(prefs->GetInt(keys::sound.name, 0), 1);
  EXPECT_EQ(Volume(), 0);
  // A stored 1 means off here as well; while it is off, the calls below must not reach the
  // vibration service at all.
  panel.ToggleHaptics();
  EXPECT_EQ(prefs->GetInt(keys::haptic.name, 0), 1);
  VibrationManager& haptics = *VibrationManager::instance;
  haptics.VibrateSuccess();
  haptics.VibratePeek();
  EXPECT_TRUE(vibration->calls().empty());
  // Back on. The kinds come in call order and do not follow the method names: VibratePeek gives
  // Failure, VibrateFail gives Plain, VibrateCollect gives Heavy and VibrateCoin gives Medium.
  panel.ToggleHaptics();
  haptics.VibratePeek();
  haptics.VibrateFail();
  haptics.VibrateCollect();
  haptics.VibrateSuccess();
  haptics.VibrateCoin();
  EXPECT_THAT(vibration->calls(), ElementsAre(sg::HapticKind::Failure, sg::HapticKind::Plain, sg::HapticKind::Heavy,
                                              sg::HapticKind::Success, sg::HapticKind::Medium));
  Load("RocketRun");  // the next level starts muted, with haptics on
  EXPECT_EQ(Volume(), 0);
  EXPECT_TRUE(VibrationManager::instance->canVibrate);
  EXPECT_FALSE(Find("/UI/Settings/HapticOff")->activeSelf());
}

// The pref is written before the load because the manager reads it when it is created; both
// canVibrate and the HapticOff object must follow it.
TEST_F(ServicesTest, HapticsOffIsReadBackOnCreation) {
  prefs->SetInt(keys::haptic.name, 1);
  Load("RocketRun");
  EXPECT_FALSE(VibrationManager::instance->canVibrate);
  EXPECT_TRUE(Find("/UI/Settings/HapticOff")->activeSelf());
  VibrationManager::instance->VibrateCollect();
  EXPECT_TRUE(vibration->calls().empty());
}

TEST_F(ServicesTest, SettingsPopUpShowsThePrivacyGroupWhenAsked) {
  Load("RocketRun");
  auto* a = world->CreateGameObject("A");
  auto* b = world->CreateGameObject("B");
  SettingsPanel& panel = *Interface().settings;
  panel.contentWithoutPrivacy = a;
  panel.contentWithPrivacy = b;
  panel.OpenSettingsPopUp();
  EXPECT_TRUE(Find("/UI/Settings")->activeSelf());
  EXPECT_TRUE(a->activeSelf());
  EXPECT_FALSE(b->activeSelf());
  panel.PrivacyPolicyButtonClick();
  panel.TermsOfUseButtonClick();
  panel.RateUsButtonClick();
  EXPECT_EQ(ads->currentScreen(), sg::AdsScreen::TermsOfUse);
}

TEST_F(ServicesTest, SettingsPopUpPausesPlayAndGivesBackTimeAndSoundAsTheyWere) {
  struct Case {
    const char* name;
    float timeScale;
    bool audioPaused;
    bool closedByButton;  // else the pop-up goes with its object (a level ending)
  } cases[] = {{"normal play", 1, false, true},
               {"slow motion", 0.3f, false, true},
               {"sound already paused", 1, true, true},
               {"closed by the level", 0.5f, false, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Load("RocketRun");
    SettingsPanel& panel = *Interface().settings;
    sg::Audio& audio = world->Get<sg::Audio>();
    world->time().timeScale = c.timeScale;
    audio.SetPaused(c.audioPaused);
    panel.OpenSettingsPopUp();
    // If the second press saved the state again it would store time 0 and paused sound, and
    // closing would leave the game frozen.
    panel.OpenSettingsPopUp();  // a second press changes nothing
    EXPECT_EQ(world->time().timeScale, 0);
    EXPECT_TRUE(audio.paused());
    if (c.closedByButton) panel.CloseSettingsPopUp();
    else panel.gameObject().SetActive(false);
    EXPECT_EQ(world->time().timeScale, c.timeScale);
    EXPECT_EQ(audio.paused(), c.audioPaused);
    // The world is kept between rows, so the values are put back to normal for the next load.
    world->time().timeScale = 1;
    audio.SetPaused(false);
  }
}

TEST_F(ServicesTest, OffersReportEachTimeTheyAreShown) {
  Load("RocketRun");
  auto* offer = world->CreateGameObject("Offer");
  // The object is already active, so the component reports as soon as it is added, before
  // adPlacement is set; that is the entry with the empty location.
  auto* caller = offer->AddComponent<AdOfferReporter>();
  caller->adPlacement = "Jet_Unlock";
  offer->SetActive(false);
  offer->SetActive(true);
  caller->ReportWithSuffix("_Shop3");
  auto* quiet = world->CreateGameObject("Quiet");
  // Switched off before the component is added, so that reportedByOwner is set by the time the
  // object becomes active again and no impression is logged.
  quiet->SetActive(false);
  auto* silent = quiet->AddComponent<AdOfferReporter>();
  silent->reportedByOwner = true;
  quiet->SetActive(true);
  EXPECT_THAT(Logged(), ElementsAre("rvImpression: location='' adReady=1", "rvImpression: location='Jet_Unlock' adReady=1",
                                    "rvImpression: location='Jet_Unlock_Shop3' adReady=1"));
}

class AudioManagerTest : public ServicesTest {
 protected:
  // The scene with its sound table has to be written before Load. The sounds last half a second,
  // long enough to be still playing after the 0.2 s steps in the tests, and each gun index has a
  // different clip, so clip->name tells which gun was played.
  void SetUp() override {
    Write("scenes/level.json", R"({"assets": {"sounds": {
        "a": {"freq": 440, "duration": 0.5}, "b": {"freq": 660, "duration": 0.5},
        "g0": {"freq": 300, "duration": 0.5}, "g1": {"freq": 200, "duration": 0.5}}},
      "objects": [{"name": "Services", "components": [{"type": "AudioManager",
        "sounds": [{"name": "cash", "clip": "a"}, {"name": "blast", "clip": "b"}, {"name": "bulletshoot", "clip": "a"},
                   {"name": "bombdrop", "clip": "b"}],
        "gunShotClips": ["g0", "g1"], "explosionClips": ["g0", "g1"]}]},
        {"name": "GM", "components": [{"type": "LevelSession"}]}]})");
    Load("RocketRun");
  }
  sg::AudioSource& Player(const char* name) { return *AudioManager::instance->Find(name)->source; }
};

TEST_F(AudioManagerTest, PlaysByNameWithSpreadAndIgnoresUnknownNames) {
  AudioManager& audio = *AudioManager::instance;
  audio.Play("nope");  // logged, nothing plays
  EXPECT_EQ(world->Get<sg::Audio>().playingCount(), 0);
  audio.Play("cash");
  audio.Play("blast");
  EXPECT_TRUE(Player("cash").isPlaying());
  EXPECT_TRUE(Player("blast").isPlaying());
  // The spread is 5 % either way: volume 0.7125 to 0.7875 around 0.75, pitch 0.95 to 1.05. The
  // tiny extra allows for float rounding.
  EXPECT_NEAR(Player("cash").volume, 0.75f, 0.75f * 0.05f + 1e-6f);
  EXPECT_NEAR(Player("cash").pitch, 1.0f, 0.05f + 1e-6f);
  Seconds(0.2);
  audio.Play("cash");  // the same player starts over
  EXPECT_LT(Player("cash").time(), 0.05f);
  audio.Pause("cash");
  EXPECT_FALSE(Player("cash").isPlaying());
}

TEST_F(AudioManagerTest, GunOnesShotIsNotRestartedWhilePlaying) {
  AudioManager& audio = *AudioManager::instance;
  audio.PlayGunClip("bulletshoot", 1, false);
  Seconds(0.2);
  // A repeat for gun 1 leaves the running shot alone, so its time goes on from about 0.2; a start
  // from the beginning would read near 0.
  audio.PlayGunClip("bulletshoot", 1, false);
  EXPECT_GT(Player("bulletshoot").time(), 0.15f);
  // Gun 0 does cut in: the same player changes to g0 and starts from the beginning.
  audio.PlayGunClip("bulletshoot", 0, false);
  EXPECT_LT(Player("bulletshoot").time(), 0.05f);
  EXPECT_EQ(Player("bulletshoot").clip->name, "g0");
  audio.PlayGunClip("bulletshoot", 7, true);  // no such gun: logged and skipped
  EXPECT_EQ(Player("bulletshoot").clip->name, "g0");
}

TEST_F(AudioManagerTest, TheBombSoundStopsOncePerSession) {
  AudioManager& audio = *AudioManager::instance;
  audio.Play("bombdrop");
  audio.StopBombSound();
  EXPECT_FALSE(Player("bombdrop").isPlaying());
  audio.Play("bombdrop");
  // The first stop used up the single one allowed, so the restarted sound plays on.
  audio.StopBombSound();
  EXPECT_TRUE(Player("bombdrop").isPlaying());
  audio.Mute(true);
  EXPECT_EQ(Volume(), 0);
}

}  // namespace
}  // namespace game::test

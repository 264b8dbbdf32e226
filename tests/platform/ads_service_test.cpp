/*
 * Checks the local ads service, its event log and the recording vibration backend against a
 * simulated world, so an ad's running time passes when a test moves the clock. An ad test installs
 * the service in one mode, requests an ad and moves the clock to either side of its end, then
 * looks at what the callback got. The log tests write through the same service or straight into
 * the sink and compare the lines. The fixture's service pointer is null until Install has run.
 */
#include "platform/ads_service.h"

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include <unistd.h>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "common/test_world.h"
#include "platform/analytics_sink.h"
#include "platform/vibration.h"

namespace sg {
namespace {

using test::TestWorld;

struct AdsFixture : ::testing::Test {
  TestWorld w;
  LocalAdsService* ads = nullptr;
  std::optional<bool> earned;  // what the rewarded callback got, once it ran
  int callbacks = 0;

  // Has to return void, because ASSERT_TRUE leaves the function with a bare return.
  void Install(AdsMode mode, double seconds = 0.5) {
    LocalAdsOptions o;
    o.mode = mode;
    o.adSeconds = seconds;
    auto r = InstallLocalAds(*w, o);
    ASSERT_TRUE(r.ok()) << r.error();
    ads = r.value();
  }
  // Counts the calls as well as storing the answer, since a second callback with the same answer
  // would not show in earned alone. The lambda holds the fixture's this, so it must run while the
  // fixture is alive.
  bool Request(const std::string& placement = "RVExtraCount") {
    return ads->ShowRewarded(placement, [this](bool e) {
      earned = e;
      ++callbacks;
    });
  }
};

TEST_F(AdsFixture, ReadyAdIsWatchedAfterItsTime) {
  Install(AdsMode::Ready);
  EXPECT_EQ(w->TryGet<AdsService>(), ads) << "reachable through the interface";
  EXPECT_TRUE(ads->IsRewardedReady());
  EXPECT_TRUE(Request());
  ASSERT_TRUE(ads->showing());
  EXPECT_EQ(ads->showing()->placement, "RVExtraCount");
  // The ad lasts 0.5 s by default: at 0.45 s it is still running, and at 0.55 s it is over.
  w.Seconds(0.45f);
  // Tests that the optional is empty. An optional holding false would count as true here and fail
  // the check.
  EXPECT_FALSE(earned);
  w.Seconds(0.1f);
  EXPECT_EQ(earned, std::optional<bool>(true));
  EXPECT_EQ(callbacks, 1);
  EXPECT_FALSE(ads->showing());
}

// A long session logs events without end; the service keeps only the latest of them (every
// one still reaches the sink).
TEST_F(AdsFixture, TheHistoryKeepsTheLatestCallsOnly) {
  Install(AdsMode::Ready);
  const std::size_t extra = 10;
  // Events are numbered from 0, so ten more than the limit push out e0 to e9 and leave e10 as the
  // oldest.
  for (std::size_t i = 0; i < LocalAdsService::kHistoryLimit + extra; ++i)
    ads->LogCustomEvent("e" + std::to_string(i), {});
  ASSERT_EQ(ads->history().size(), LocalAdsService::kHistoryLimit);
  EXPECT_EQ(ads->history().front().name, "e" + std::to_string(extra));
  EXPECT_EQ(ads->history().back().name, "e" + std::to_string(LocalAdsService::kHistoryLimit + extra - 1));
}

TEST_F(AdsFixture, DeclinedAdCallsBackFalseAfterItsTime) {
  Install(AdsMode::Decline);
  EXPECT_TRUE(ads->IsRewardedReady());
  EXPECT_TRUE(Request());
  w.Seconds(0.45f);
  EXPECT_FALSE(earned) << "the player closes it, but not at once";
  w.Seconds(0.1f);
  EXPECT_EQ(earned, std::optional<bool>(false));
  EXPECT_EQ(callbacks, 1);
}

TEST_F(AdsFixture, NoAdCallsBackFalseAtOnce) {
  Install(AdsMode::None);
  EXPECT_FALSE(ads->IsRewardedReady());
  EXPECT_FALSE(Request());
  // The clock has not moved since the request, so the callback must have run inside ShowRewarded.
  EXPECT_EQ(earned, std::optional<bool>(false));
  w.Seconds(1.0f);
  EXPECT_EQ(callbacks, 1);
  ASSERT_EQ(ads->adRequests().size(), 1u);
  EXPECT_EQ(ads->adRequests()[0].result, AdResult::None);
}

TEST_F(AdsFixture, AdsRunInRealSecondsWhileTheGameIsFrozen) {
  Install(AdsMode::Ready, 2.0);
  bool continued = false;
  w->time().timeScale = 0;  // what the ad wrapper does around an ad
  ads->ShowInterstitial("Level Win", [&] {
    continued = true;
    w->time().timeScale = 1;
  });
  // The ad's 2 s are counted in real time: 1.9 s is short of the end and 2.1 s is past it, even
  // though the scale stays 0 until the callback restores it.
  w.Seconds(1.9f);
  EXPECT_FALSE(continued);
  EXPECT_DOUBLE_EQ(w->time().time, 0.0) << "no game time passed";
  w.Seconds(0.2f);
  EXPECT_TRUE(continued);
}

TEST_F(AdsFixture, RequestsWaitTheirTurnAndCallbacksMayAskAgain) {
  Install(AdsMode::Ready, 0.5);
  std::vector<std::string> order;
  ads->ShowInterstitial("Level fail", [&] { order.push_back("interstitial"); });
  ads->ShowRewarded("Extra_Time", [&](bool) {
    order.push_back("rewarded");
    ads->ShowRewarded("BonusReward", [&](bool) { order.push_back("again"); });
  });
  EXPECT_EQ(ads->pendingAds(), 2);
  w.Seconds(0.55f);
  EXPECT_EQ(order, (std::vector<std::string>{"interstitial"}));
  // Now 1.55 s in: three ads of 0.5 s end near 0.5, 1.0 and 1.5 s, the third requested from inside
  // the second's callback.
  w.Seconds(1.0f);
  EXPECT_EQ(order, (std::vector<std::string>{"interstitial", "rewarded", "again"}));
}

TEST_F(AdsFixture, ScreensOpenAndClose) {
  Install(AdsMode::Ready);
  EXPECT_FALSE(ads->ShouldShowPrivacySettings());
  struct Case {
    void (LocalAdsService::*open)();
    AdsScreen screen;
  } cases[] = {
      {&LocalAdsService::ShowPrivacySettings, AdsScreen::PrivacySettings},
      {&LocalAdsService::ShowPrivacyPolicy, AdsScreen::PrivacyPolicy},
      {&LocalAdsService::ShowTermsOfUse, AdsScreen::TermsOfUse},
      {&LocalAdsService::ShowRateUs, AdsScreen::RateUs},
  };
  for (const Case& c : cases) {
    (ads->*c.open)();
    EXPECT_EQ(ads->currentScreen(), c.screen) << ToString(c.screen);
    ads->CloseScreen();
    EXPECT_EQ(ads->currentScreen(), AdsScreen::None);
  }
  ads->ShowRateUs();
  ads->RateUsPressed();
  EXPECT_EQ(ads->currentScreen(), AdsScreen::None) << "pressing the button closes the pop-up";
  // The press is the last entry, so the closing it causes adds none after it.
  EXPECT_EQ(ads->history().back().kind, AdsCall::Kind::RateUsPressed);
}

TEST(AdsMode, ParsesTheCommandLineNames) {
  EXPECT_EQ(ParseAdsMode("ready"), AdsMode::Ready);
  EXPECT_EQ(ParseAdsMode("none"), AdsMode::None);
  EXPECT_EQ(ParseAdsMode("decline"), AdsMode::Decline);
  // Matching is case-sensitive, and an unknown name gives nullopt instead of a default mode.
  EXPECT_EQ(ParseAdsMode("Ready"), std::nullopt);
}

TEST(AnalyticsSink, EventsFileLinesParseAndKeepParameterOrder) {
  // The process id keeps test runs that share the temp directory from writing to the same file.
  const auto path = std::filesystem::temp_directory_path() /
                    ("sg_ads_events_test_" + std::to_string(getpid()) + ".jsonl");
  {
    TestWorld w;
    LocalAdsOptions o;
    o.adSeconds = 0.1;
    auto r = InstallLocalAds(*w, o, path.string());
    ASSERT_TRUE(r.ok()) << r.error();
    LocalAdsService* ads = r.value();
    w.Seconds(0.5f);
    // Keys out of alphabetical order on purpose, and every kind of value.
    ads->LogEvent(4, "missionStarted",
                  {{"missionType", "levels"}, {"missionID", 3}, {"missionStartedType", "new"}, {"bossID", 0},
                   {"bossName", ""}});
    ads->LogCustomEvent("rvClicked", {{"location", "RVExtraCount"}, {"adReady", 1}, {"lastMissionID", 2}});
    ads->LogEvent(4, "JackPotBossStarted", {{"lastMissionID", 5}, {"Bosshealth", 0.1f}, {"flag", true}});
    // The clock stays at 0.5 s from here on, so the ad lines are written at the request, with the
    // result already decided, not when the ad ends.
    ads->ShowRewarded("RVExtraCount", nullptr);
    ads->ShowInterstitial("Level Win", nullptr);
    ads->ShowRateUs();
    // The lines are on disk before the run ends.
    std::ifstream early(path);
    std::string first;
    ASSERT_TRUE(std::getline(early, first));
    EXPECT_EQ(nlohmann::json::parse(first)["name"], "missionStarted");
  }
  std::ifstream in(path);
  std::vector<nlohmann::json> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(nlohmann::json::parse(line));
  ASSERT_EQ(lines.size(), 6u);

  EXPECT_DOUBLE_EQ(lines[0]["t"].get<double>(), 0.5);
  std::vector<std::string> keys;
  // Parameters are stored as an array of [key, value] pairs, because a default nlohmann::json
  // object sorts its keys and would lose the order.
  for (auto& kv : lines[0]["params"]) keys.push_back(kv[0]);
  EXPECT_EQ(keys, (std::vector<std::string>{"missionType", "missionID", "missionStartedType", "bossID", "bossName"}));
  EXPECT_EQ(lines[0]["params"][1][1], 3);
  EXPECT_TRUE(lines[0]["params"][1][1].is_number_integer());
  EXPECT_EQ(lines[1]["name"], "rvClicked");
  // Widened to double, 0.1f would print as 0.10000000149011612.
  EXPECT_EQ(lines[2]["params"][1][1].dump(), "0.1") << "floats as written, not widened";
  EXPECT_EQ(lines[2]["params"][2][1], true);
  // Comparing parsed values ignores key order and spacing.
  EXPECT_EQ(lines[3], nlohmann::json::parse(R"({"t": 0.5, "ad": "rewarded", "placement": "RVExtraCount", "result": "watched"})"));
  EXPECT_EQ(lines[4]["ad"], "interstitial");
  EXPECT_EQ(lines[4]["result"], "shown");
  EXPECT_EQ(lines[5]["call"], "ShowRateUs");
  std::filesystem::remove(path);
}

TEST(AnalyticsSink, KeepsLinesInMemoryAndReportsAnUnwritableFile) {
  AnalyticsSink sink;
  sink.Event(1.25, "e", {{"k", "v"}});
  ASSERT_EQ(sink.lines().size(), 1u);
  EXPECT_EQ(sink.lines()[0], R"({"t":1.25,"name":"e","params":[["k","v"]]})");
  auto r = sink.Open((std::filesystem::temp_directory_path() / "no-such-dir" / "x.jsonl").string());
  EXPECT_FALSE(r.ok());
  EXPECT_FALSE(sink.isOpen());
  // Only the latest lines stay.
  for (std::size_t i = 0; i < AnalyticsSink::kLineLimit; ++i) sink.Call(2, "c" + std::to_string(i));
  // The event and kLineLimit calls make one line too many, so the event's line is dropped and c0
  // is the oldest left.
  ASSERT_EQ(sink.lines().size(), AnalyticsSink::kLineLimit);
  EXPECT_EQ(sink.lines().front(), R"({"t":2.0,"call":"c0"})");
}

TEST(Vibration, NullBackendRecordsEveryCall) {
  TestWorld w;
  NullVibration& v = InstallNullVibration(*w);
  Vibration* through = w->TryGet<Vibration>();
  ASSERT_EQ(through, &v);
  through->Haptic(HapticKind::Failure);
  through->Vibrate();
  through->Haptic(HapticKind::Medium);
  EXPECT_EQ(v.calls(), (std::vector<HapticKind>{HapticKind::Failure, HapticKind::Plain, HapticKind::Medium}));
  // A second install returns the object already there, so references taken earlier still point to
  // it.
  EXPECT_EQ(&InstallNullVibration(*w), &v);
}

}  // namespace
}  // namespace sg

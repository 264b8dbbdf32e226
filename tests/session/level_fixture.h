// A tiny game for session and service tests: a data folder of its own (in a temp dir) with a
// menu and the two level scenes of the cycle built from a short template, the engine services
// the game talks to, and helpers to read back what was reported.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "platform/ads_service.h"
#include "platform/audio.h"
#include "platform/event_system.h"
#include "platform/input.h"
#include "platform/prefs.h"
#include "platform/scene.h"
#include "platform/scripted_input.h"
#include "platform/vibration.h"
#include "platform/world.h"
#include "session/level_session.h"
#include "session/level_interface.h"

namespace game::test {

inline constexpr float kFrame = 1.0f / 60.0f;

// The level scene; %KIND% becomes the session's level-kind flags.
inline const char* kLevelTemplate = R"({"objects": [
  {"name": "Services", "components": [{"type": "AdManager"}, {"type": "AnalyticsReporter"}, {"type": "AudioManager",
     "sounds": [{"name": "cash"}, {"name": "bombdrop"}]}]},
  {"name": "Haptics", "components": [{"type": "VibrationManager"}]},
  {"name": "Cams", "children": [{"name": "C0"}, {"name": "C1", "active": false}, {"name": "C2", "active": false}]},
  {"name": "GameManager", "components": [{"type": "LevelSession", %KIND%, "interface": "/UI",
     "cameras": ["/Cams/C0", "/Cams/C1", "/Cams/C2"], "gun": "/Gun", "chest": "/Chest"}]},
  {"name": "Gun"}, {"name": "Chest", "active": false},
  {"name": "UI", "components": [{"type": "LevelInterface", "session": "/GameManager", "winPanel": "/UI/Win",
     "failPanel": "/UI/Fail", "loadingPanel": "/UI/Loading", "commonPanel": "/UI/Common", "progressBar": "/UI/Progress",
     "settings": "/UI/Settings", "shopButton": "/UI/Shop", "popEffect": "/UI/Pop"}],
   "children": [{"name": "Win", "active": false}, {"name": "Fail", "active": false},
                {"name": "Loading", "active": false}, {"name": "Common"}, {"name": "Shop", "active": false},
                {"name": "Pop", "active": false},
                {"name": "Progress", "components": [{"type": "CycleProgressBar"}]},
                {"name": "Settings", "active": false, "components": [{"type": "SettingsPanel",
                   "soundOffButton": "/UI/Settings/SoundOff", "hapticOffButton": "/UI/Settings/HapticOff"}],
                 "children": [{"name": "SoundOff", "active": false}, {"name": "HapticOff", "active": false}]}]}
]})";

class LevelFixture : public ::testing::Test {
 protected:
  // kind: the level-kind flags of the cycle's two scenes, as JSON members.
  explicit LevelFixture(std::string kind1 = "\"isRocketRun\": true", std::string kind2 = "\"isBaseLevel\": true") {
    namespace fs = std::filesystem;
    // The pid too: tests run as parallel processes whose objects may sit at the same address.
    dir_ = fs::temp_directory_path() / ("sg_level_" + std::to_string(::getpid()) + "_" +
                                        std::to_string(reinterpret_cast<std::uintptr_t>(this)));
    fs::create_directories(dir_ / "scenes");
    Write("scenes/level.json", Level(kind1));
    Write("scenes/base.json", Level(kind2));
    Write("scenes/menu.json", R"({"objects": [
      {"name": "Services", "components": [{"type": "AdManager"}, {"type": "AnalyticsReporter"}, {"type": "AudioManager"}]},
      {"name": "Loader", "components": [{"type": "MenuLevelLoader"}]}]})");
    Write("scenes/boot.json", R"({"objects": [{"name": "Boot", "components": [{"type": "BootLoader"}]}]})");
    world = std::make_unique<sg::World>(sg::WorldOptions{7, dir_.string()});
    prefs = sg::Prefs::InMemory();
    world->SetPrefs(prefs.get());
    world->scenes().SetBuildList({{0, "Boot", "scenes/boot.json"},
                                  {1, "RocketRun", "scenes/level.json"},
                                  {2, "BaseLevel", "scenes/base.json"},
                                  {3, "MainMenu", "scenes/menu.json"}});
    sg::InstallAudio(*world);
    input = &sg::Input::Of(*world).Add<sg::ManualInput>();
    sg::EventSystem::Of(*world);
    sg::LocalAdsOptions o;
    o.adSeconds = 0.5;
    ads = sg::InstallLocalAds(*world, o).value();
    vibration = &sg::InstallNullVibration(*world);
  }
  ~LevelFixture() override {
    world.reset();
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }

  // The level scene with its kind and, optionally, more root objects (JSON objects, comma-separated).
  static std::string Level(const std::string& kind, const std::string& extra = "") {
    std::string s = kLevelTemplate;
    s.replace(s.find("%KIND%"), 6, kind);
    if (!extra.empty()) s.insert(s.rfind(']'), ",\n" + extra + "\n");
    return s;
  }
  void Write(const std::string& rel, const std::string& text) { std::ofstream(dir_ / rel) << text; }

  // Loads a scene now and runs its first frame (the level begins).
  void Load(const std::string& scene) {
    auto r = world->scenes().LoadNow(scene);
    ASSERT_TRUE(r) << r.error();
    Frames(1);
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) world->Step(kFrame);
  }
  // Steps until the given real seconds have passed.
  void Seconds(double s) {
    double end = world->time().unscaledTime + s - 1e-9;
    while (world->time().unscaledTime < end) world->Step(kFrame);
  }

  LevelInterface& Interface() { return *LevelInterface::Instance; }
  LevelSession& Session() { return *LevelSession::Instance; }
  sg::GameObject* Find(const char* path) { return world->Find(path); }

  // "missionStarted new", ... in the order sent.
  std::vector<std::string> Missions() const {
    std::vector<std::string> out;
    for (const sg::AdsCall& c : ads->history())
      if (c.kind == sg::AdsCall::Kind::LogEvent && c.name.rfind("mission", 0) == 0)
        out.push_back(c.name + " " + std::get<std::string>(c.params[2].second));
    return out;
  }
  // Ad requests as "rewarded:placement" / "interstitial:placement".
  std::vector<std::string> AdRequests() const {
    std::vector<std::string> out;
    for (const sg::AdsCall& c : ads->adRequests())
      out.push_back(std::string(c.kind == sg::AdsCall::Kind::ShowRewarded ? "rewarded:" : "interstitial:") + c.name);
    return out;
  }
  // The events of one name, in order.
  std::vector<sg::AdsCall> Events(const std::string& name) const {
    std::vector<sg::AdsCall> out;
    for (const sg::AdsCall& c : ads->history())
      if ((c.kind == sg::AdsCall::Kind::LogEvent || c.kind == sg::AdsCall::Kind::LogCustomEvent) && c.name == name)
        out.push_back(c);
    return out;
  }

  std::filesystem::path dir_;
  std::unique_ptr<sg::Prefs> prefs;
  std::unique_ptr<sg::World> world;
  sg::ManualInput* input = nullptr;
  sg::LocalAdsService* ads = nullptr;
  sg::NullVibration* vibration = nullptr;
};

}  // namespace game::test

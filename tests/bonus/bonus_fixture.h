// A tiny bonus level for the tests: the manager with its clock, texts and panels, the score
// meter, the plane with its aim and four pooled rockets, the aim trigger, three boats and three
// trucks (three models each), the water surface, the session manager and the interface, and
// an ad component. Tests change single values of the document before loading it.
#pragma once

#include <string>

#include <nlohmann/json.hpp>

#include "common/test_world.h"
#include "platform/ads_service.h"
#include "platform/collider.h"

namespace game {
class bonusmanager;
class BonusScoreMeter;
class BonusFIght;
class BonusEnemytrigger;
class VehiclesMove;
class bomb;
}  // namespace game

namespace game::test {

using Json = nlohmann::json;

// The scene document; winCount is the scene's kill target.
Json BonusScene(int winCount = 20);
// The object of the document at a path of names ("Plane/Rot/Ray"); fails the test if missing.
Json& At(Json& scene, const std::string& path);

class BonusWorld {
 public:
  // Installs ads (watched, 0.1 s long) and render settings, then loads the scene and runs one
  // frame. bonusLevelprefNo is written before the load.
  explicit BonusWorld(const Json& scene = BonusScene(), int bonusLevelprefNo = 0, std::uint64_t seed = 1);

  sg::World& world() { return *w; }
  void Frames(int n) { w.Frames(n); }
  void Seconds(float s) { w.Seconds(s); }
  sg::GameObject* Find(const std::string& path) { return w.Find(path); }

  bonusmanager& manager();
  BonusScoreMeter& meter();
  BonusFIght& plane();
  BonusEnemytrigger& aim();
  VehiclesMove& vehicle(const std::string& path);
  bomb& rocket(int i);
  // Presses start: the manager's object is switched on and the level begins.
  void Begin();
  // Begins and runs until the clock is running.
  void BeginAndRunClock();
  // n kills reported to the manager, spaced by gap seconds.
  void Kills(int n, float gap = 0.05f);
  int activeRockets();

  sg::test::TestWorld w;
  sg::LocalAdsService* ads = nullptr;
};

}  // namespace game::test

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
class BonusLevelManager;
class BonusScoreMeter;
class BonusPlane;
class BonusAimTrigger;
class BonusVehicle;
class Projectile;
}  // namespace game

namespace game::test {

using Json = nlohmann::json;

// The scene document; killTarget is the scene's kill target.
Json BonusScene(int killTarget = 20);
// The object of the document at a path of names ("Plane/Rot/Ray"); fails the test if missing.
Json& At(Json& scene, const std::string& path);

class BonusWorld {
 public:
  // Installs ads (watched, 0.1 s long) and render settings, then loads the scene and runs one
  // frame. bonusLevelsPlayed is saved (as "bonusLevelprefNo") before the load.
  explicit BonusWorld(const Json& scene = BonusScene(), int bonusLevelsPlayed = 0, std::uint64_t seed = 1);

  sg::World& world() { return *w; }
  void Frames(int n) { w.Frames(n); }
  void Seconds(float s) { w.Seconds(s); }
  sg::GameObject* Find(const std::string& path) { return w.Find(path); }

  BonusLevelManager& Manager();
  BonusScoreMeter& Meter();
  BonusPlane& Plane();
  BonusAimTrigger& Aim();
  BonusVehicle& Vehicle(const std::string& path);
  Projectile& Rocket(int i);
  // Presses start: the manager's object is switched on and the level begins.
  void Begin();
  // Begins and runs until the clock is running.
  void BeginAndRunClock();
  // n kills reported to the manager, spaced by gap seconds.
  void Kills(int n, float gap = 0.05f);
  int ActiveRockets();

  sg::test::TestWorld w;
  sg::LocalAdsService* ads = nullptr;
};

}  // namespace game::test

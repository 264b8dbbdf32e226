// A tiny bomb run for the tests: a carrier over a city of breakable buildings with their
// people, the interface it reports to, the ground, and tagged volumes to touch it with. Built as
// JSON so each test sets the bombs, buildings and stars it is about.
#pragma once

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/options.h"
#include "bombrun/air_strike.h"
#include "bombrun/projectile.h"
#include "bombrun/bomb_carrier.h"
#include "bombrun/breakable_building.h"
#include "common/test_world.h"
#include "platform/collider.h"
#include "session/level_interface.h"

namespace game::test {

using Json = nlohmann::json;

struct CitySpec {
  int bombs = 3;             // the cluster (all of the pool)
  int extraPool = 0;         // pooled bombs beyond the cluster, inactive
  std::vector<int> starsToBreak{1, 1};  // one building each, 6 apart along x
  bool airstrike = false;
  bool endRule = false;      // a BombRunEnd watching the carrier
  // An air strike (/AirStrike) that flies the carrier, inactive until sent and in air-strike
  // mode without a break sequence of its own, from x -4 to strikeTo through the parts.
  bool strike = false;
  float strikeTo = 8;
};

class CityFixture {
 public:
  // Loads the scene and runs its first frame. Fails the test on a load error.
  void Load(const CitySpec& spec);

  BombCarrier& Carrier();
  AirStrike& Strike();
  Projectile& Bomb(int i);
  BreakableBuilding& Building(int i);
  LevelInterface& Interface();
  // The interface's star value, as the stars of a run would set it.
  void SetStars(int stars);
  // A volume with the given tag at p (its object is made on first use per name).
  sg::Collider& Volume(const std::string& name, const std::string& tag, sg::Vector3 p = {});
  // The part volume of building i (the intact building).
  sg::Collider& Part(int i);
  bool SoundPlaying(const std::string& name);

  sg::test::TestWorld tw;
};

// Readies a world to run the shipped game headless with these options: the build list and the
// program's services. Fails the test on an error.
void InstallGame(sg::World& world, const sg::app::Options& o);

}  // namespace game::test

// Tiny finale scenes for the tests: a level session, a swarm that stands still, a row of
// target buildings with one piece each, a blast pool, a missile pool and the end sequence.
// Built as JSON so each test sets only the values it is about.
#pragma once

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "common/test_world.h"
#include "finale/end_sequence.h"
#include "finale/blast_pool.h"
#include "finale/finale_missile.h"
#include "finale/target_building.h"
#include "platform/collider.h"
#include "rocketrun/swarm_controller.h"
#include "session/level_session.h"

namespace game::test {

using Json = nlohmann::json;

struct FinaleOptions {
  std::vector<int> healths{100};       // base health of each building, in row order
  std::vector<float> healthMultipliers{1};  // every building's table
  bool lastIsBoss = false;             // the last building is the jackpot boss (two models)
  int pool = 4;                        // missiles pooled at the start
  int models = 2;                      // rocket models (trails, blast variants)
  float spacing = 10;                  // distance between buildings along z
  std::vector<std::string> bossNames{"Grumblo", "Megamaw", "Titanox", "Brutusk"};
  bool analytics = false;              // an analytics component in the scene
  bool ui = false;                     // an in-game interface (without panels) linked both ways
};

Json FinaleScene(const FinaleOptions& o);
// Loads the scene and runs its first frame. Fails the test on a load error.
void LoadFinale(sg::test::TestWorld& w, const FinaleOptions& o);

EndSequence& End(sg::test::TestWorld& w);
SwarmController& Swarm(sg::test::TestWorld& w);
LevelSession& Session(sg::test::TestWorld& w);
TargetBuilding& Building(sg::test::TestWorld& w, int i);
BlastPool& Blasts(sg::test::TestWorld& w);

// Gives the swarm exactly this many rockets and this power.
void SetSwarm(sg::test::TestWorld& w, int rockets, int power);
// Activates every building of the row and runs a frame, so their start-up has run.
void RevealRow(sg::test::TestWorld& w);
// The end sequence has taken over a swarm of this many rockets and this power; the row stands.
void Begin(sg::test::TestWorld& w, int rockets, int power);
// Loads the scene, begins and sets off the firing at the first building.
EndSequence& StartFiring(sg::test::TestWorld& w, const FinaleOptions& o, int rockets, int power);
// Missiles in flight.
int InFlight(sg::test::TestWorld& w);
// A "Player" volume standing in for the swarm's, for calling trigger handlers directly.
sg::Collider& PlayerVolume(sg::test::TestWorld& w);
// Runs frames until every missile has landed (at most the given seconds).
void LandAll(sg::test::TestWorld& w, float seconds = 5);

}  // namespace game::test

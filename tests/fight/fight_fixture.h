// A tiny troop fight for the tests: a session manager, walkable ground, the fight manager with
// three deploy buttons and two backgrounds, the two bases 36 apart, a small troop template
// (one body per variant, each a single rag-doll piece and a sensor) and the plane's final
// bomb. Saved values are stored before the scene loads, as a player's progress would be.
#pragma once

#include <optional>
#include <vector>

#include <nlohmann/json.hpp>

#include "common/test_world.h"
#include "fight/arc_bomb.h"
#include "fight/troop_fight_manager.h"
#include "fight/troop_base.h"
#include "fight/troop.h"
#include "session/level_session.h"

namespace game::test {

using Json = nlohmann::json;

struct FightOptions {
  std::optional<int> variantPref = std::nullopt;  // "hostageVariantPref"; absent: not stored
  std::vector<std::optional<int>> stocks = {};     // "hostageCountPref" + v; absent entries are not stored
  std::optional<int> fightsWon = std::nullopt;    // "fightBgNoPref"
  int backgrounds = 2;
  std::vector<int> variantHealths{2, 2, 2};
  int minBatchSize = 1, maxBatchSize = 2;  // the enemy base's batches
  bool canStart = false;                   // the session has reached play
  bool animations = true;                  // troops punch and throw by their clips' events
};

Json FightScene(const FightOptions& o);
// Stores the saved values, loads the scene and runs its first frame. Fails the test on a load error.
void LoadFight(sg::test::TestWorld& w, const FightOptions& o);

TroopFightManager& Manager(sg::test::TestWorld& w);
TroopBase& PlayerBase(sg::test::TestWorld& w);
TroopBase& EnemyBase(sg::test::TestWorld& w);
LevelSession& Session(sg::test::TestWorld& w);
ArcBomb* FinalBomb(sg::test::TestWorld& w);

// Sends out a troop at a point of the field (player troops march on the enemy base, enemy
// troops on the player's base).
Troop& SendPlayer(sg::test::TestWorld& w, sg::Vector3 at, int variant = 0);
Troop& SendEnemy(sg::test::TestWorld& w, sg::Vector3 at);
// Troops of the fight that are out on the field (active).
std::vector<Troop*> OnField(sg::test::TestWorld& w, bool enemy);

}  // namespace game::test

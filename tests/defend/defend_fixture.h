// A tiny defend level for tests: the session manager and interface, the gate with its bar and
// two debris pieces, two start points, a pool of plain enemies and the defend manager, with the
// level's tables given by each test. Helpers step the clock by hand.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "common/test_world.h"
#include "defend/defend_level_manager.h"
#include "defend/ground_person.h"
#include "platform/input.h"
#include "platform/scripted_input.h"
#include "session/level_session.h"
#include "session/level_interface.h"

namespace game::test {

struct DefendLevel {
  int pool = 3;
  std::string enemyCounts = "[12, 6]";
  std::string enemyVariants = "[0, 1]";
  std::string gateHealths = "[100, 60]";
  std::string enemyHealth = "[1, 3, 2]";
  std::string enemyDamages = "[30, 30, 30]";
  int minBatchSize = 1, maxBatchSize = 4;
  // Enemies without bodies (for tests that start hundreds of them).
  bool bareEnemies = false;
  // Extra members of the defend manager (",\"gunShop\": ...").
  std::string managerExtra;
};

// The scene as JSON text.
std::string DefendScene(const DefendLevel& level);

// The level in a world of its own.
class DefendWorld {
 public:
  explicit DefendWorld(std::uint64_t seed = 3) : tw(seed) {}

  // Loads the level with "defendLevelNoPref" stored as levelsWon (none when negative) and runs
  // its first frame (the manager settles its panels and switches itself off).
  void Load(const DefendLevel& level = {}, int levelsWon = -1);
  // Switches the manager on, as the level start does.
  void Play() { Manager().gameObject().SetActive(true); }
  void Frames(int n) { tw.Frames(n); }
  void Seconds(float s) { tw.Seconds(s); }

  DefendLevelManager& Manager();
  GroundPerson& Enemy(int i);
  LevelInterface& Interface();
  LevelSession& Session();
  sg::GameObject* Find(std::string_view path) { return tw.Find(path); }

  sg::test::TestWorld tw;
};

class DefendFixture : public ::testing::Test, public DefendWorld {};

}  // namespace game::test

// A tiny boss fight for the tests, built as JSON so each test changes only what it is about:
// the level session and interface with the boss panels, a gun turret with the player's
// volume, the air waves' shared effects, one boss with a hand, a pile within reach of it and
// objects it carries, and the analytics stand-in to read reports from.
#pragma once

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "boss/boss.h"
#include "boss/throwable.h"
#include "common/test_world.h"
#include "plane/gun_turret.h"
#include "platform/ads_service.h"
#include "platform/collider.h"
#include "session/level_session.h"
#include "session/level_interface.h"

namespace game::test {

using Json = nlohmann::json;

struct BossOptions {
  float health = 50;
  bool showsUpInPlace = true;
  bool walksIn = false;
  int levelNumber = 9;  // level 10: a base level after the first
  int carried = 3;      // objects the boss carries in its hand (TakeCarried)
  int pile = 2;         // objects lying within reach of the hand (Collect)
  bool epicSkin = false;  // a shop with one epic skin not yet owned
};

class BossFight {
 public:
  explicit BossFight(BossOptions o = {});

  sg::test::TestWorld w;
  Boss& boss() { return *boss_; }
  GunTurret& Turret() { return *turret_; }
  LevelInterface& Interface() { return *LevelInterface::Instance; }
  LevelSession& Session() { return *LevelSession::Instance; }
  Throwable& Carried(int i);
  Throwable& Pile(int i);
  bool Active(const std::string& path) { return w.Find(path) && w.Find(path)->activeInHierarchy(); }

  // Runs the entrance and the rewarded fight up to the moment the boss can be hit.
  void StartRewardedFight();
  // A bullet entering the volume of the boss or of a thrown object.
  void Bullet(sg::Component& target);
  // The thrown object reaching the player's volume.
  void ReachPlayer(Throwable& t);
  // Holds and throws object i of those the boss carries, as its clip does.
  Throwable& ThrowCarried(int i);
  // Reports of this name sent so far.
  int Reports(const std::string& name) const;

 private:
  sg::Collider& Volume(const std::string& tag);

  Boss* boss_ = nullptr;
  GunTurret* turret_ = nullptr;
  sg::LocalAdsService* ads_ = nullptr;
};

}  // namespace game::test

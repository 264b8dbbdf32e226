// A breakable house of the shooting levels: a barrel's blast breaks it into its pieces, kills
// the people around it, and the house is gone 4 s later. Bullets only chip it.
#pragma once

#include <vector>

#include "defend/fwd.h"
#include "plane/fwd.h"
#include "platform/component.h"
#include "platform/game_object.h"
#include "platform/object.h"
#include "platform/vecmath.h"

namespace game {

class LevelSession;

class BreakableHouse : public sg::Component {
 public:
  static void Reflect(sg::TypeBuilder<BreakableHouse>& r);

  static constexpr float kDestroyDelay = 4;
  static constexpr int kConcreteSound = 1;

  sg::Ref<sg::Transform> pieces;
  sg::Ref<sg::GameObject> intact;  // the intact house
  std::vector<sg::Ref<GroundPerson>> people;
  bool broken = false;
  sg::Ref<AirWaveManager> airWaves;
  sg::Ref<LevelSession> session;

  void Start() override;
  void OnTriggerEnter(sg::Collider& other) override;

  void Break(sg::Vector3 blastAt);
};

}  // namespace game

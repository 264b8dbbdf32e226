// One boat or truck of the bonus level's chain. It drives slowly forward, shows a random model
// each time it is activated and takes two rocket hits; destroyed or passed by the plane, the
// bonus manager moves it to the front of the chain.
#pragma once

#include "bonus/fwd.h"
#include "platform/component.h"
#include "platform/game_object.h"
#include "platform/object.h"
#include "platform/vecmath.h"

namespace game {

class BonusVehicle : public sg::Component {
 public:
  static void Reflect(sg::TypeBuilder<BonusVehicle>& r);

  static constexpr float kFullHealth = 2;
  static constexpr float kDriveSpeed = 2;

  sg::Ref<sg::Transform> models;  // children: the models
  float health = kFullHealth;
  bool isTruck = false;
  sg::Ref<sg::Transform> rightWheel, leftWheel;  // the shown truck model's children 1 and 2
  bool isFirstSpawn = false;
  sg::Ref<BonusLevelManager> bonusLevel;

  void OnEnable() override;
  void OnDisable() override;
  void Update() override;
  void OnTriggerEnter(sg::Collider& other) override;

  // A rocket hit: true when it destroyed the vehicle (which is then inactive).
  bool TakeHit();
  void PlaceFirst(sg::Vector3 position);

  int Model() const { return model_; }

 private:
  void ShowModel(bool on);

  int model_ = 0;
};

}  // namespace game

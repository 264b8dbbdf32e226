/*
 * Moves one vehicle along its own forward direction and ties its look and health to activation:
 * switching it on picks a model, switching it off hides that model and refills the health, so the
 * same object can be used again.
 */
#include "bonus/bonus_vehicle.h"

#include "bonus/bonus_level_manager.h"
#include "platform/collider.h"
#include "platform/field_traits.h"
#include "platform/random.h"
#include "platform/world.h"

namespace game {

void BonusVehicle::Reflect(sg::TypeBuilder<BonusVehicle>& r) {
  r.Field("models", &BonusVehicle::models).Required();
  r.Field("health", &BonusVehicle::health);
  r.Field("isTruck", &BonusVehicle::isTruck);
  r.Field("rightWheel", &BonusVehicle::rightWheel);
  r.Field("leftWheel", &BonusVehicle::leftWheel);
  r.Field("isFirstSpawn", &BonusVehicle::isFirstSpawn);
  r.Field("bonusLevel", &BonusVehicle::bonusLevel);
}

void BonusVehicle::ShowModel(bool on) {
  if (!models) return;
  if (sg::Transform* model = models->GetChild(model_)) model->gameObject().SetActive(on);
}

// The wheels are looked up again each time, since they belong to the model just picked.
void BonusVehicle::OnEnable() {
  const int count = models ? models->childCount() : 0;
  model_ = count > 0 ? world().random().Range(0, count) : 0;
  ShowModel(true);
  if (!isTruck || !models) return;
  if (sg::Transform* model = models->GetChild(model_)) {
    rightWheel = model->GetChild(1);
    leftWheel = model->GetChild(2);
  }
}

void BonusVehicle::OnDisable() {
  ShowModel(false);
  health = kFullHealth;
}

void BonusVehicle::Update() {
  sg::Transform& t = transform();
  t.SetPosition(t.position() + t.forward() * (kDriveSpeed * world().time().deltaTime));
}

// From full health the first hit leaves 1 and returns false; the second leaves 0, switches the
// vehicle off and returns true.
bool BonusVehicle::TakeHit() {
  health -= 1;
  if (health > 0) return false;
  gameObject().SetActive(false);
  return true;
}

// Only x and z are taken; the vehicle keeps its own height.
void BonusVehicle::PlaceFirst(sg::Vector3 position) {
  sg::Transform& t = transform();
  t.SetPosition({position.x, t.position().y, position.z});
}

void BonusVehicle::OnTriggerEnter(sg::Collider& other) {
  // The plane passed it: it goes to the front of the chain.
  if (other.gameObject().CompareTag("Player") && bonusLevel) bonusLevel->RecycleVehicle(*this);
}

SG_REGISTER_COMPONENT(BonusVehicle)

}  // namespace game

/*
 * Drives one vehicle and lets activation do the resetting: OnEnable picks and shows a model,
 * OnDisable hides it and refills the health, so a vehicle switched off and on again returns whole.
 * A hit is answered through checkHealth's result, while being passed by the plane calls the
 * manager directly.
 */
#include "bonus/vehicles_move.h"

#include "bonus/bonusmanager.h"
#include "platform/collider.h"
#include "platform/field_traits.h"
#include "platform/random.h"
#include "platform/world.h"

namespace game {

void VehiclesMove::Reflect(sg::TypeBuilder<VehiclesMove>& r) {
  r.Field("vehicleparent", &VehiclesMove::vehicleparent).Required();
  r.Field("health", &VehiclesMove::health);
  r.Field("isTruck", &VehiclesMove::isTruck);
  r.Field("wheelR", &VehiclesMove::wheelR);
  r.Field("wheelL", &VehiclesMove::wheelL);
  r.Field("isFirstSpawn", &VehiclesMove::isFirstSpawn);
  r.Field("bM", &VehiclesMove::bM);
}

void VehiclesMove::ShowModel(bool on) {
  if (!vehicleparent) return;
  if (sg::Transform* model = vehicleparent->GetChild(rn_)) model->gameObject().SetActive(on);
}

void VehiclesMove::OnEnable() {
  const int models = vehicleparent ? vehicleparent->childCount() : 0;
  // Kept in rn_ because OnDisable has to hide the same model that is shown here.
  rn_ = models > 0 ? world().random().Range(0, models) : 0;
  ShowModel(true);
  if (!isTruck || !vehicleparent) return;
  if (sg::Transform* model = vehicleparent->GetChild(rn_)) {
    wheelR = model->GetChild(1);
    wheelL = model->GetChild(2);
  }
}

void VehiclesMove::OnDisable() {
  ShowModel(false);
  health = kFullHealth;
}

void VehiclesMove::Update() {
  sg::Transform& t = transform();
  t.SetPosition(t.position() + t.forward() * (kDriveSpeed * world().time().deltaTime));
}

bool VehiclesMove::checkHealth() {
  // From 2, the first hit leaves 1 and returns false; the second reaches 0, and the deactivation
  // refills health through OnDisable.
  health -= 1;
  if (health > 0) return false;
  gameObject().SetActive(false);
  return true;
}

void VehiclesMove::SpawnFirstTimeVehicle(sg::Vector3 Pos) {
  sg::Transform& t = transform();
  // The vehicle keeps its own height.
  t.SetPosition({Pos.x, t.position().y, Pos.z});
}

void VehiclesMove::OnTriggerEnter(sg::Collider& other) {
  // The plane passed it: it goes to the front of the chain.
  if (other.gameObject().CompareTag("Player") && bM) bM->SpawnVehicles(*this);
}

SG_REGISTER_COMPONENT(VehiclesMove)

}  // namespace game

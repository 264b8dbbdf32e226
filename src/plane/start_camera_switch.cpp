/*
 * Activates the referenced camera object when the component starts; with no reference set, Start
 * leaves the scene alone.
 */
#include "plane/start_camera_switch.h"

#include "platform/field_traits.h"

namespace game {

void StartCameraSwitch::Reflect(sg::TypeBuilder<StartCameraSwitch>& r) { r.Field("startCamera", &StartCameraSwitch::startCamera); }

void StartCameraSwitch::Start() {
  if (startCamera) startCamera->SetActive(true);
}

SG_REGISTER_COMPONENT(StartCameraSwitch)

}  // namespace game

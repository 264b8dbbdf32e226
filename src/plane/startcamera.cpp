/*
 * Activates startCam in Start if it is assigned; nothing here switches it off again.
 */
#include "plane/startcamera.h"

#include "platform/field_traits.h"

namespace game {

void startcamera::Reflect(sg::TypeBuilder<startcamera>& r) { r.Field("startCam", &startcamera::startCam); }

void startcamera::Start() {
  if (startCam) startCam->SetActive(true);
}

SG_REGISTER_COMPONENT(startcamera)

}  // namespace game

/*
 * Maps haptic kinds to fixed strings and gives a world its call-recording vibration service.
 */
#include "platform/vibration.h"

#include <memory>

namespace sg {

const char* ToString(HapticKind k) {
  switch (k) {
    case HapticKind::Plain: return "plain";
    case HapticKind::Failure: return "failure";
    case HapticKind::Success: return "success";
    case HapticKind::Medium: return "medium";
    case HapticKind::Heavy: return "heavy";
    case HapticKind::Peek: return "peek";
  }
  return "plain";
}

NullVibration& InstallNullVibration(World& world) {
  if (NullVibration* v = world.TryGet<NullVibration>()) return *v;
  NullVibration& v = world.Install(std::make_unique<NullVibration>());
  // The world already owns the object under its own type; this second slot only points to it.
  world.Provide<Vibration>(&v);
  return v;
}

}  // namespace sg

// The side extras of a rocket run: the pool of neutral-bomb groups used in turn along the
// course, and the two fans that decorate its direction markers.
#pragma once

#include <vector>

#include "platform/component.h"
#include "platform/game_object.h"
#include "platform/object.h"
#include "platform/vecmath.h"
#include "rocketrun/fwd.h"

namespace game {

class CourseExtras : public sg::Component {
 public:
  static void Reflect(sg::TypeBuilder<CourseExtras>& r);

  // The back-to-normal fan rises this far, after this delay, over this time.
  static constexpr float kFanRise = 10, kFanRiseDelay = 1, kFanRiseTime = 1;
  static constexpr sg::Vector3 kSecondFanTurn{130, 0, 0};

  std::vector<sg::Ref<NeutralBombGroup>> neutralBombGroups;
  std::vector<sg::Ref<sg::Transform>> fans;
  std::vector<sg::Ref<NeutralBombGroup>> parentedGroups;

  void PlaceNeutralBombs(sg::Vector3 pos, int bombCount, sg::Transform* parent, bool parented);
  void PlaceFan(sg::Vector3 pos, sg::Transform* parent, int fanIndex);
  void UnparentNeutralBombs();
  void UnparentFan(int fanIndex);
  void UnparentSecondFan();
  void ReskinNeutralBombs();

  int groupsUsed() const { return groupsUsed_; }
  int nextGroup() const { return nextGroup_; }

 private:
  sg::Transform* Fan(int fanIndex) const;

  int nextGroup_ = 0;
  int groupsUsed_ = 0;
};

}  // namespace game

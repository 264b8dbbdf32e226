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

class ExtrasManager : public sg::Component {
 public:
  static void Reflect(sg::TypeBuilder<ExtrasManager>& r);

  // The back-to-normal fan rises this far, after this delay, over this time.
  static constexpr float kFanRise = 10, kFanRiseDelay = 1, kFanRiseTime = 1;
  static constexpr sg::Vector3 kSecondFanTurn{130, 0, 0};

  std::vector<sg::Ref<neutralbombs>> neutralBombList;
  std::vector<sg::Ref<sg::Transform>> fanObj;
  std::vector<sg::Ref<neutralbombs>> neutralBombsTrans;

  void SetNeutralBombs(sg::Vector3 Pos, int bombCount, sg::Transform* parent, bool Add);
  void SetFanPos(sg::Vector3 Pos, sg::Transform* parent, int fNo);
  void UnparentNeutralBombs();
  void UnparentFan(int fNo);
  void UnParentSecoundFan();
  void SetNeutralVariant();

  int groupsUsed() const { return bombSpawned; }
  int nextGroup() const { return neutralcount; }

 private:
  sg::Transform* Fan(int fNo) const;

  int neutralcount = 0;
  int bombSpawned = 0;
};

}  // namespace game

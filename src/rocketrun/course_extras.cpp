/*
 * Hands out the side objects that course rows ask for. Neutral-bomb groups are taken in turn from
 * a pool, and the fans are picked by index. Objects placed under a row's transform are released
 * later by the Unparent methods, which CourseRow calls around a direction change.
 */
#include "rocketrun/course_extras.h"

#include <algorithm>

#include "platform/field_traits.h"
#include "platform/tween.h"
#include "platform/world.h"
#include "rocketrun/neutral_bomb_group.h"

namespace game {

void CourseExtras::Reflect(sg::TypeBuilder<CourseExtras>& r) {
  r.Field("neutralBombGroups", &CourseExtras::neutralBombGroups);
  r.Field("fans", &CourseExtras::fans);
  r.Method("UnparentNeutralBombs", &CourseExtras::UnparentNeutralBombs);
  r.Method("UnparentFan", &CourseExtras::UnparentFan);
  r.Method("UnparentSecondFan", &CourseExtras::UnparentSecondFan);
  r.Method("ReskinNeutralBombs", &CourseExtras::ReskinNeutralBombs);
}

// Gives null for an index outside the list or an unset entry, and the callers then do nothing.
sg::Transform* CourseExtras::Fan(int fanIndex) const {
  return fanIndex >= 0 && fanIndex < static_cast<int>(fans.size()) ? fans[fanIndex].get() : nullptr;
}

void CourseExtras::PlaceNeutralBombs(sg::Vector3 pos, int bombCount, sg::Transform* parent, bool parented) {
  if (neutralBombGroups.empty()) return;
  nextGroup_ = std::clamp(nextGroup_, 0, static_cast<int>(neutralBombGroups.size()) - 1);
  NeutralBombGroup* group = neutralBombGroups[nextGroup_].get();
  if (group) {
    // Remembered so that UnparentNeutralBombs can release the group after the turn.
    if (parented) parentedGroups.emplace_back(group);
    group->Place(bombCount, pos, parented ? parent : nullptr);
    group->gameObject().SetActive(true);
  }
  // The turn moves on even past an unset group: three groups are used as 0, 1, 2, 0.
  nextGroup_ = (nextGroup_ + 1) % static_cast<int>(neutralBombGroups.size());
  ++groupsUsed_;
}

void CourseExtras::PlaceFan(sg::Vector3 pos, sg::Transform* parent, int fanIndex) {
  sg::Transform* fan = Fan(fanIndex);
  if (!fan) return;
  fan->SetPosition(pos);
  fan->SetParent(parent, true);
  fan->gameObject().SetActive(true);
}

void CourseExtras::UnparentFan(int fanIndex) {
  sg::Transform* fan = Fan(fanIndex);
  if (!fan) return;
  if (fanIndex == 1) {
    sg::World* w = &world();
    // The height is read when the delay ends, not now, and the fan has been detached by then. A
    // fan at y 4 at that moment rises to 14.
    world().After(
        kFanRiseDelay,
        [w, fan] { sg::Tweens::Of(*w).MoveY(*fan, fan->position().y + kFanRise, kFanRiseTime); }, &fan->gameObject());
  }
  fan->SetParent(nullptr, true);
}

void CourseExtras::UnparentSecondFan() {
  sg::Transform* fan = Fan(1);
  if (!fan) return;
  fan->SetParent(nullptr, true);
  fan->SetEulerAngles(kSecondFanTurn);
}

void CourseExtras::UnparentNeutralBombs() {
  for (auto& g : parentedGroups)
    if (g) g->transform().SetParent(nullptr, true);
  parentedGroups.clear();
}

void CourseExtras::ReskinNeutralBombs() {
  // groupsUsed_ counts placements, not groups: after 5 placements from a pool of 3, only 3 groups
  // are reskinned.
  const int groups = std::min(groupsUsed_, static_cast<int>(neutralBombGroups.size()));
  for (int i = 0; i < groups; ++i)
    if (neutralBombGroups[i]) neutralBombGroups[i]->ReskinBombs(neutralBombGroups[i]->bombCount, false);
}

SG_REGISTER_COMPONENT(CourseExtras)

}  // namespace game

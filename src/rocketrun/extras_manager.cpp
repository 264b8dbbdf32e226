/*
 * Hands out neutral-bomb groups in rotation and places the two fans. SetNeutralBombs fills the
 * next group and, with Add, also remembers it, so that UnparentNeutralBombs can later release just
 * those groups from their parent. The counters for the next group and for spawns so far are shared
 * with SetNeutralVariant, which re-skins the groups already used.
 */
#include "rocketrun/extras_manager.h"

#include <algorithm>

#include "platform/field_traits.h"
#include "platform/tween.h"
#include "platform/world.h"
#include "rocketrun/neutralbombs.h"

namespace game {

void ExtrasManager::Reflect(sg::TypeBuilder<ExtrasManager>& r) {
  r.Field("neutralBombList", &ExtrasManager::neutralBombList);
  r.Field("fanObj", &ExtrasManager::fanObj);
  r.Method("UnparentNeutralBombs", &ExtrasManager::UnparentNeutralBombs);
  r.Method("UnparentFan", &ExtrasManager::UnparentFan);
  r.Method("UnParentSecoundFan", &ExtrasManager::UnParentSecoundFan);
  r.Method("SetNeutralVariant", &ExtrasManager::SetNeutralVariant);
}

sg::Transform* ExtrasManager::Fan(int fNo) const {
  return fNo >= 0 && fNo < static_cast<int>(fanObj.size()) ? fanObj[fNo].get() : nullptr;
}

void ExtrasManager::SetNeutralBombs(sg::Vector3 Pos, int bombCount, sg::Transform* parent, bool Add) {
  if (neutralBombList.empty()) return;
  // The list is a public field and may be shorter than at the last call, so the index is brought
  // back into range before use.
  neutralcount = std::clamp(neutralcount, 0, static_cast<int>(neutralBombList.size()) - 1);
  neutralbombs* group = neutralBombList[neutralcount].get();
  if (group) {
    if (Add) neutralBombsTrans.emplace_back(group);
    group->SpawnBombs(bombCount, Pos, Add ? parent : nullptr);
    group->gameObject().SetActive(true);
  }
  // With three groups the index runs 0, 1, 2, 0; an empty entry uses up its turn as well.
  neutralcount = (neutralcount + 1) % static_cast<int>(neutralBombList.size());
  ++bombSpawned;
}

void ExtrasManager::SetFanPos(sg::Vector3 Pos, sg::Transform* parent, int fNo) {
  sg::Transform* fan = Fan(fNo);
  if (!fan) return;
  fan->SetPosition(Pos);
  fan->SetParent(parent, true);
  fan->gameObject().SetActive(true);
}

void ExtrasManager::UnparentFan(int fNo) {
  sg::Transform* fan = Fan(fNo);
  if (!fan) return;
  if (fNo == 1) {
    sg::World* w = &world();
    // The height is read when the delay ends, not now, so the fan rises from wherever it is by
    // then.
    world().After(
        kFanRiseDelay,
        [w, fan] { sg::Tweens::Of(*w).MoveY(*fan, fan->position().y + kFanRise, kFanRiseTime); }, &fan->gameObject());
  }
  fan->SetParent(nullptr, true);
}

void ExtrasManager::UnParentSecoundFan() {
  sg::Transform* fan = Fan(1);
  if (!fan) return;
  fan->SetParent(nullptr, true);
  fan->SetEulerAngles(kSecondFanTurn);
}

void ExtrasManager::UnparentNeutralBombs() {
  for (auto& g : neutralBombsTrans)
    if (g) g->transform().SetParent(nullptr, true);
  // Emptied so that a later call leaves these groups alone.
  neutralBombsTrans.clear();
}

void ExtrasManager::SetNeutralVariant() {
  // The spawn count keeps rising after the pool wraps: 7 spawns from 5 groups must visit only 5
  // entries.
  const int groups = std::min(bombSpawned, static_cast<int>(neutralBombList.size()));
  for (int i = 0; i < groups; ++i)
    if (neutralBombList[i]) neutralBombList[i]->ResetBomb(neutralBombList[i]->bombNo, false);
}

SG_REGISTER_COMPONENT(ExtrasManager)

}  // namespace game

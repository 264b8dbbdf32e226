/*
 * Pairs guards and points by index and turns each guard once at start; a surplus on either side is
 * ignored.
 */
#include "fight/hostage_spawner.h"

#include "defend/enemyscript.h"
#include "platform/field_traits.h"
#include "platform/transform.h"

namespace game {

void HostageSpawner::Reflect(sg::TypeBuilder<HostageSpawner>& r) {
  r.Field("pos", &HostageSpawner::pos);
  r.Field("eS", &HostageSpawner::eS);
  r.Method("Spawn", &HostageSpawner::Spawn);
}

void HostageSpawner::Start() {
  length = static_cast<int>(eS.size());
  Spawn();
}

void HostageSpawner::Spawn() {
  // length is 0 until Start has run, so an earlier call turns nobody.
  for (int i = 0; i < static_cast<int>(pos.size()) && i < length; ++i) {
    enemyscript* guard = eS[static_cast<std::size_t>(i)].get();
    sg::Transform* point = pos[static_cast<std::size_t>(i)].get();
    if (!guard || !point) continue;
    sg::Transform& t = guard->transform();
    // A guard standing on its point has no direction to face and keeps its rotation.
    if (sg::Vector3::Distance(t.position(), point->position()) > 1e-4f) t.LookAt(point->position());
  }
}

SG_REGISTER_COMPONENT(HostageSpawner)

}  // namespace game

/*
 * Passes trigger contacts tagged "obs" on to the linked swarm's ObstacleContact; other tags, or a
 * missing swarm link, do nothing.
 */
#include "rocketrun/swarm_hull.h"

#include "platform/collider.h"
#include "platform/field_traits.h"
#include "rocketrun/swarm_controller.h"

namespace game {

void SwarmHull::Reflect(sg::TypeBuilder<SwarmHull>& r) { r.Field("swarm", &SwarmHull::swarm).Required(); }

void SwarmHull::OnTriggerEnter(sg::Collider& other) {
  if (swarm && other.CompareTag("obs")) swarm->ObstacleContact(other);
}

SG_REGISTER_COMPONENT(SwarmHull)

}  // namespace game

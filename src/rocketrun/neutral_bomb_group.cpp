/*
 * Lays out a group of pickup rockets on an ellipse, dresses them in the current rocket model and
 * hands their number to the swarm when a Player collider touches the group. Place sets the count,
 * radius and position before LayOutBombs needs them and attaches the parent last. Reskin depends
 * on shownModel_ naming the model the bombs showed before, so layout and reskin both write it
 * after their loops.
 */
#include "rocketrun/neutral_bomb_group.h"

#include <algorithm>
#include <cmath>

#include "platform/collider.h"
#include "platform/field_traits.h"
#include "rocketrun/swarm_controller.h"
#include "session/level_session.h"

namespace game {

void NeutralBombGroup::Reflect(sg::TypeBuilder<NeutralBombGroup>& r) {
  r.Field("bombs", &NeutralBombGroup::bombs).Required();
  r.Field("animator", &NeutralBombGroup::animator);
  r.Field("animatorSpeed", &NeutralBombGroup::animatorSpeed);
  r.Field("radiusX", &NeutralBombGroup::radiusX);
  r.Field("radiusZ", &NeutralBombGroup::radiusZ);
  r.Field("squeeze", &NeutralBombGroup::squeeze);
  r.Field("session", &NeutralBombGroup::session);
  r.Field("swarm", &NeutralBombGroup::swarm);
  r.Field("bombCount", &NeutralBombGroup::bombCount).Min(0);
  r.Method("LayOutBombs", &NeutralBombGroup::LayOutBombs);
}

void NeutralBombGroup::Start() {
  if (animator) animator->speed = animatorSpeed;
}

void NeutralBombGroup::Awake() {
  if (!session) session = LevelSession::Instance;
}

// The session's model wins; without a session the swarm's own index is used, and model 0 when
// neither is linked.
int NeutralBombGroup::CurrentModel() const {
  if (session) return session->rocketModel;
  return swarm ? swarm->modelIndex() : 0;
}

void NeutralBombGroup::Reskin(sg::GameObject& bomb, int model) {
  sg::Transform* models = bomb.transform().GetChild(0);
  if (!models) return;
  // The old model goes off before the new one comes on, so a bomb stays visible when both are the
  // same index.
  if (sg::Transform* old = models->GetChild(shownModel_)) old->gameObject().SetActive(false);
  if (sg::Transform* now = models->GetChild(model)) now->gameObject().SetActive(true);
}

void NeutralBombGroup::ReskinBombs(int count, bool isSingle) {
  const int model = CurrentModel();
  const int n = static_cast<int>(bombs.size());
  // With count 3 the range is bombs 0 to 2, or bomb 3 alone when isSingle is set.
  int from = isSingle ? count : 0, to = isSingle ? count + 1 : count;
  for (int i = std::max(from, 0); i < to && i < n; ++i)
    if (bombs[i]) Reskin(*bombs[i], model);
  shownModel_ = model;
}

void NeutralBombGroup::LayOutBombs() {
  const int n = static_cast<int>(bombs.size());
  const int model = CurrentModel();
  if (bombCount >= 2) {
    for (int i = 0; i < bombCount && i < n; ++i) {
      sg::GameObject* bomb = bombs[i].get();
      if (!bomb) continue;
      // With four bombs and both radii 1, bomb 1 sits at angle π/2: its z is 1 at squeeze 1 and
      // 1.4 at squeeze 0.6, where the x radius shrinks to 0.6.
      float a = 2.0f * sg::Mathf::PI * static_cast<float>(i) / static_cast<float>(bombCount);
      sg::Vector3 lp = bomb->transform().localPosition();
      bomb->transform().SetLocalPosition({radiusX * squeeze * std::cos(a), lp.y,
                                          (2.0f - squeeze) * radiusZ * std::sin(a)});
      bomb->SetActive(true);
      Reskin(*bomb, model);
    }
  } else if (bombCount == 1 && n > 0 && bombs[0]) {
    // A lone bomb keeps its designed place but still shows the swarm's model.
    bombs[0]->SetActive(true);
    Reskin(*bombs[0], model);
  }
  // Bombs beyond the group's size stay hidden, so the group shows what it grants.
  for (int i = std::max(bombCount, 0); i < n; ++i)
    if (bombs[i]) bombs[i]->SetActive(false);
  shownModel_ = model;
}

void NeutralBombGroup::Place(int count, sg::Vector3 pos, sg::Transform* parent) {
  bombCount = count;
  if (count <= 2) radiusX = radiusZ = kSmallGroupRadius;
  transform().SetPosition(pos);
  LayOutBombs();
  // Keeping the world pose makes pos hold wherever the parent stands.
  transform().SetParent(parent, true);
}

void NeutralBombGroup::OnTriggerEnter(sg::Collider& other) {
  if (!other.CompareTag("Player")) return;
  if (swarm) swarm->AddRockets(bombCount, transform().position(), false);
  gameObject().SetActive(false);
}

SG_REGISTER_COMPONENT(NeutralBombGroup)

}  // namespace game

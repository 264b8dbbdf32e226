// A floating group of neutral rockets on the course: the swarm flying into it gains one
// rocket per bomb. The bombs show the swarm's current rocket model.
#pragma once

#include <vector>

#include "platform/animator.h"
#include "platform/component.h"
#include "platform/game_object.h"
#include "platform/object.h"
#include "rocketrun/fwd.h"
#include "session/fwd.h"

namespace sg {
class Collider;
}

namespace game {

class NeutralBombGroup : public sg::Component {
 public:
  static void Reflect(sg::TypeBuilder<NeutralBombGroup>& r);

  // Groups of one or two bombs use this ring radius whatever was designed.
  static constexpr float kSmallGroupRadius = 0.6f;

  std::vector<sg::Ref<sg::GameObject>> bombs;
  sg::Ref<sg::Animator> animator;
  float animatorSpeed = 0.5f;
  float radiusX = 1;
  float radiusZ = 1;
  float squeeze = 1;
  sg::Ref<LevelSession> session;
  sg::Ref<SwarmController> swarm;
  int bombCount = 1;

  void Awake() override;
  void Start() override;
  void OnTriggerEnter(sg::Collider& other) override;

  void Place(int count, sg::Vector3 pos, sg::Transform* parent);
  // Re-skins bombs 0 .. count-1 to the current rocket model (isSingle: only the bomb at index count).
  void ReskinBombs(int count, bool isSingle);
  void LayOutBombs();

  // The model index the bombs show.
  int shownModel() const { return shownModel_; }

 private:
  void Reskin(sg::GameObject& bomb, int model);
  int CurrentModel() const;

  int shownModel_ = 0;
};

}  // namespace game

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

class neutralbombs : public sg::Component {
 public:
  static void Reflect(sg::TypeBuilder<neutralbombs>& r);

  // Groups of one or two bombs use this ring radius whatever was designed.
  static constexpr float kSmallGroupRadius = 0.6f;

  std::vector<sg::Ref<sg::GameObject>> bombList;
  sg::Ref<sg::Animator> anim;
  float animSpeed = 0.5f;
  float radiusX = 1;
  float radiusZ = 1;
  float _radiusValue = 1;
  sg::Ref<gamemanager> gM;
  sg::Ref<newrocketContrlr> rC;
  int bombNo = 1;

  void Awake() override;
  void Start() override;
  void OnTriggerEnter(sg::Collider& other) override;

  void SpawnBombs(int no, sg::Vector3 Pos, sg::Transform* pare);
  // Re-skins bombs 0 .. No-1 to the current rocket model (isSingle: bomb No only).
  void ResetBomb(int No, bool isSingle);
  void AddBombs();

  // The model index the bombs show.
  int shownModel() const { return currentRocketNo; }

 private:
  void Reskin(sg::GameObject& bomb, int model);
  int CurrentModel() const;

  int currentRocketNo = 0;
};

}  // namespace game

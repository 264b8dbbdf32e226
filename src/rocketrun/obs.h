// A ring of small obstacles (or one big obstacle) in one of a row's obstacle slots. Touching
// any part makes the whole ring vanish and costs the swarm one rocket per part.
#pragma once

#include <vector>

#include "platform/component.h"
#include "platform/game_object.h"
#include "platform/object.h"
#include "platform/random.h"
#include "platform/vecmath.h"
#include "rocketrun/fwd.h"
#include "session/fwd.h"

namespace game {

class obs : public sg::Component {
 public:
  static void Reflect(sg::TypeBuilder<obs>& r);

  // Styles by level number (levelNoPref): up to 4, up to 8, up to 12, then any at random.
  static int StyleFor(int levelNo, int styles, sg::Random& random);

  std::vector<sg::Ref<sg::Transform>> smallobsParent;
  std::vector<sg::Ref<sg::Transform>> bigObsParent;
  std::vector<sg::Ref<sg::Transform>> FirstObjPos;
  sg::Vector3 defaultScale = sg::Vector3::one();
  sg::Ref<ringsParent> rP;
  sg::Ref<IngameUI> UI;

  // Set by the row.
  int obsType = 0;  // 0 normal, 1 big
  int bigObsNo = 0;
  bool isCurveLevel = false;
  bool isBackNormal = false;

  int obsNo = 0;
  sg::Ref<sg::Transform> OriginalSurrounderObject;
  int SurrounderObjectCount = 0;

  void Start() override;
  void OnEnable() override;
  void OnDisable() override;

  // Removes the obstacle and returns its part count.
  int Dead();

 private:
  sg::Transform* Holder() const;
  void LayOut(sg::Transform* holder, int n);
  // The designed local pose of every part of a holder, taken the first time it is laid out.
  struct Designed {
    const sg::Transform* holder;
    std::vector<sg::Vector3> positions;
    std::vector<sg::Quaternion> rotations;
  };
  Designed& DesignOf(sg::Transform& holder);

  sg::Quaternion startRot;
  bool isRepeat = false;
  std::vector<Designed> designed_;
};

}  // namespace game

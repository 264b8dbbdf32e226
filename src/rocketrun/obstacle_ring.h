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

class ObstacleRing : public sg::Component {
 public:
  static void Reflect(sg::TypeBuilder<ObstacleRing>& r);

  // Styles by level number (the interface's levelNumber): up to 4, up to 8, up to 12, then any at random.
  static int StyleFor(int levelNumber, int styles, sg::Random& random);

  std::vector<sg::Ref<sg::Transform>> smallStyles;
  std::vector<sg::Ref<sg::Transform>> bigStyles;
  std::vector<sg::Ref<sg::Transform>> lonePartPlaces;
  sg::Vector3 defaultScale = sg::Vector3::one();
  sg::Ref<CourseRow> row;
  sg::Ref<LevelInterface> interface;

  // Set by the row.
  int kind = 0;  // 0 normal, 1 big
  int bigStyle = 0;
  bool inCurve = false;
  bool inBackToNormal = false;

  int style = 0;
  sg::Ref<sg::Transform> partsHolder;
  int partCount = 0;

  void Start() override;
  void OnEnable() override;
  void OnDisable() override;

  // Removes the obstacle and returns its part count.
  int Break();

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

  sg::Quaternion startRotation_;
  bool laidOut_ = false;
  std::vector<Designed> designed_;
};

}  // namespace game

// A breakable building of the rocket-run and bomb-run cities. It breaks by the level's star
// value: a building needs starsToBreak stars to break (1 counts as 0, so such buildings always
// break); with no stars a broken building stands in its pieces and its people cheer, with
// stars it collapses and its people are thrown down and removed a few seconds later.
#pragma once

#include <vector>

#include "finale/fwd.h"
#include "platform/component.h"
#include "platform/game_object.h"
#include "platform/object.h"
#include "session/fwd.h"

namespace game {

class GroundPerson;

class BreakableBuilding : public sg::Component {
 public:
  static void Reflect(sg::TypeBuilder<BreakableBuilding>& r);

  // People thrown down are removed after a whole number of seconds in [min, max).
  static constexpr int kRemoveMin = 4, kRemoveMax = 7;

  sg::Ref<sg::GameObject> intact;  // the intact building
  sg::Ref<sg::Transform> pieces;        // groups of pieces, inactive until the break
  std::vector<sg::Ref<GroundPerson>> enemy;
  int starsToBreak = 1;
  sg::Ref<EndSequence> endSequence;

  void Start() override;

  void Break();
  void ShowBroken();

  bool IsBroken() const { return broken_; }

 private:
  int Stars() const;
  // Shows every piece; they fall when collapse is set.
  void ShowPieces(bool collapse);

  bool broken_ = false;
  sg::Ref<LevelSession> session_;
};

}  // namespace game

// A breakable building of the rocket-run and bomb-run cities. It breaks by the level's star
// value: a building needs destroyNo stars to break (1 counts as 0, so such buildings always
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

class enemyscript;

class buildingbreak : public sg::Component {
 public:
  static void Reflect(sg::TypeBuilder<buildingbreak>& r);

  // People thrown down are removed after a whole number of seconds in [min, max).
  static constexpr int kRemoveMin = 4, kRemoveMax = 7;

  sg::Ref<sg::GameObject> DeactiveObj;  // the intact building
  sg::Ref<sg::Transform> pieces;        // groups of pieces, inactive until the break
  std::vector<sg::Ref<enemyscript>> enemy;
  int destroyNo = 1;
  sg::Ref<endPart> eP;

  void Start() override;

  void Break();
  void EnablePieces();

  bool isBroke() const { return isBroke_; }

 private:
  int StarValue() const;
  // Shows every piece; they fall when collapse is set.
  void ShowPieces(bool collapse);

  bool isBroke_ = false;
  sg::Ref<gamemanager> gM;
};

}  // namespace game

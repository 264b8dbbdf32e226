// Stages a hostage scene: how many of its hostages call for help this time, and the help and
// fear emojis over hostages and guards, each emoji shown at most once.
#pragma once

#include <vector>

#include "fight/fwd.h"
#include "platform/component.h"
#include "platform/game_object.h"
#include "platform/object.h"

namespace game {

class GroundPerson;

class HostageScene : public sg::Component {
 public:
  static void Reflect(sg::TypeBuilder<HostageScene>& r);

  int maxCalling = 2;  // the most hostages a scene shows
  std::vector<sg::Ref<Hostage>> hostages;
  std::vector<sg::Ref<sg::GameObject>> helpEmojis;
  std::vector<sg::Ref<sg::GameObject>> fearEmojis;

  void Start() override;

  void CallForHelp();
  void ShowHelpEmoji(Hostage* hostage);
  void ShowFearEmoji(GroundPerson* guard);
  void ShowInterface() {}
  void CelebrateWin() {}
  void SaveHostageCount() {}

  int CallingCount() const { return callingCount_; }

 private:
  int callingCount_ = 0;
};

}  // namespace game

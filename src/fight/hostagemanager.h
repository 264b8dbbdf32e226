// Stages a hostage scene: how many of its hostages call for help this time, and the help and
// fear emojis over hostages and guards, each emoji shown at most once.
#pragma once

#include <vector>

#include "fight/fwd.h"
#include "platform/component.h"
#include "platform/game_object.h"
#include "platform/object.h"

namespace game {

class enemyscript;

class hostagemanager : public sg::Component {
 public:
  static void Reflect(sg::TypeBuilder<hostagemanager>& r);

  int hostageCount = 2;  // the most hostages a scene shows
  std::vector<sg::Ref<hostageTroops>> hostages;
  std::vector<sg::Ref<sg::GameObject>> helpPart;
  std::vector<sg::Ref<sg::GameObject>> afraidEm;

  void Start() override;

  void StartHelp();
  void SethelpEmojies(hostageTroops* hP);
  void AfraidEmojies(enemyscript* eS);
  void ActivateUI() {}
  void CelebrateWin() {}
  void SaveHostageCount() {}

  int currentHostageCountValue() const { return currentHostageCount; }

 private:
  int currentHostageCount = 0;
};

}  // namespace game

// The level map panel of a base level's win: the boss just met (struck through when it was
// killed), the next boss, the player's map level with its rank name, and the medals earned.
// The panel's own animation and buttons run its operations; the map level is saved as
// "maplevelPref" and only grows.
#pragma once

#include <string>
#include <vector>

#include "boss/fwd.h"
#include "platform/animator.h"
#include "platform/audio.h"
#include "platform/component.h"
#include "platform/game_object.h"
#include "platform/object.h"
#include "platform/ui_widgets.h"

namespace game {

class LevelMapPanel : public sg::Component {
 public:
  static void Reflect(sg::TypeBuilder<LevelMapPanel>& r);

  std::vector<std::string> bossSprites;
  std::vector<std::string> bossNames;
  std::vector<std::string> rankNames;
  sg::Ref<sg::Image> currentBossImage;
  sg::Ref<sg::Image> currentBossIdleImage;
  sg::Ref<sg::Image> nextBossImage;
  sg::Ref<sg::Image> nextBossIdleImage;
  sg::Ref<sg::Text> currentBossName;
  sg::Ref<sg::Text> nextBossName;
  sg::Ref<sg::Text> mapLevelText;
  sg::Ref<sg::Text> rankText;
  sg::Ref<sg::Text> previousRankText;
  sg::Ref<sg::Transform> lockedMedals;
  sg::Ref<sg::Transform> unlockedMedals;
  sg::Ref<sg::Transform> nextLockedMedals;
  sg::Ref<sg::Transform> earnedMedals;
  sg::Ref<sg::Animator> mainMedalAnimator;
  sg::Ref<sg::Animator> upgradeAnimator;
  sg::Ref<sg::Image> cross;  // the stroke through the defeated boss, enabled when it was killed
  sg::Ref<sg::GameObject> eliminatedLabel;
  std::vector<sg::Ref<sg::GameObject>> effects;
  sg::Ref<sg::AudioSource> mapAudio;
  sg::Ref<BaseLevelManager> baseLevel;
  bool isLooping = false;
  int loopBoss = 0;

  void Awake() override;
  void Start() override;

  void ActivateUpgrade(int boss, bool killed);
  void SetImages(int boss);
  void SetText(int boss);
  void SetMedals();
  void ChangeLevel();
  void PlayEffects(int no);
  // ActivateUpgrade for the boss of this base, killed when the scene's boss died; what the
  // panel's animation calls.
  void ShowBoss();

  int MapLevel() const { return mapLevel_; }

 private:
  // The boss after the given one: the loop's when looping, else the next one (the first again after
  // the last, where the loop starts).
  int NextBoss(int boss) const;

  int mapLevel_ = 1;
  bool levelRaised_ = false;  // the panel has shown the new map level
};

}  // namespace game

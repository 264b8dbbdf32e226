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

class mapUpdate : public sg::Component {
 public:
  static void Reflect(sg::TypeBuilder<mapUpdate>& r);

  std::vector<std::string> BossSprite;
  std::vector<std::string> BossNames;
  std::vector<std::string> RanksNames;
  sg::Ref<sg::Image> currentBossUI;
  sg::Ref<sg::Image> currentBossImg;
  sg::Ref<sg::Image> NextBossImg;
  sg::Ref<sg::Image> NextBossImgIdle;
  sg::Ref<sg::Text> currentBossName;
  sg::Ref<sg::Text> nextBossName;
  sg::Ref<sg::Text> mapleveltext;
  sg::Ref<sg::Text> RankText;
  sg::Ref<sg::Text> rankIUtext;
  sg::Ref<sg::Transform> DisableMedalParent;
  sg::Ref<sg::Transform> EnabledMedalParent;
  sg::Ref<sg::Transform> DisableNextMedalParent;
  sg::Ref<sg::Transform> medalParent;
  sg::Ref<sg::Animator> mainMedal;
  sg::Ref<sg::Animator> UpgradeANim;
  sg::Ref<sg::Image> cross;  // the stroke through the defeated boss, enabled when it was killed
  sg::Ref<sg::GameObject> EliminatedObj;
  std::vector<sg::Ref<sg::GameObject>> effects;
  sg::Ref<sg::AudioSource> MapAudio;
  sg::Ref<basemanager> bsM;
  bool isRandom = false;
  int randomNo = 0;

  void Awake() override;
  void Start() override;

  void ActivateUpgrade(int bossNo, bool killed);
  void SetImg(int bNo);
  void SetText(int bNo);
  void SetMedal();
  void ChangeLevel();
  void PlayEffects(int no);
  // ActivateUpgrade for the boss of this base, killed when the scene's boss died; what the
  // panel's animation calls.
  void ShowBoss();

  int maplevelPref() const { return maplevelPref_; }

 private:
  // The boss after bNo: the loop's when looping, else the next one (the first again after
  // the last, where the loop starts).
  int NextBoss(int bNo) const;

  int maplevelPref_ = 1;
  bool levelRaised_ = false;  // the panel has shown the new map level
};

}  // namespace game

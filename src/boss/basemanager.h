// The base manager of the base-level scene: it decides which base the level shows (background
// model, sky and fog, platform colour, throwables, boss and the plane's circling animation) from
// the level number. The first bases come in order, one every five levels; once all have been
// passed the bases repeat in a loop whose position is saved as "bossRandomLevelNoPref".
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "boss/basespawner.h"
#include "boss/fwd.h"
#include "platform/animator.h"
#include "platform/assets.h"
#include "platform/component.h"
#include "platform/game_object.h"
#include "platform/object.h"
#include "platform/ui_widgets.h"
#include "platform/vecmath.h"
#include "plane/fwd.h"

namespace sg {
class Prefs;
}

namespace game {

class gamemanager;

class basemanager : public sg::Component {
 public:
  static void Reflect(sg::TypeBuilder<basemanager>& r);

  static constexpr float kScrollSpeed = -15;

  std::vector<basespawner> baseLevels;
  std::vector<sg::Ref<sg::GameObject>> bg;
  sg::Ref<sg::Transform> bgParent;
  sg::Ref<scrollBg> BgMove;
  std::vector<sg::Ref<Boss>> bossList;
  std::vector<std::string> bossPrite;
  sg::Ref<sg::Image> bossImg;
  std::vector<sg::Ref<sg::Animator>> rotAnim;
  sg::Ref<sg::Transform> rotObj;
  std::vector<sg::Ref<sg::GameObject>> throwObjects;
  std::vector<std::shared_ptr<sg::Material>> skies;
  std::vector<sg::Color> fogColor;
  std::vector<sg::Color> platFormColor;
  std::shared_ptr<sg::Material> platColr;
  std::vector<sg::Ref<sg::GameObject>> extraObj;
  std::vector<sg::Ref<sg::GameObject>> spawners;
  int baseLevelNo = 0;
  int bossRandomLevelNoPref = -1;
  int currentLevelNo = 0;
  bool isRandom = false;
  sg::Ref<gamemanager> gM;

  void Awake() override;
  void Start() override;

  void SetBaseLevel();
  void SetBg();
  void SetSky(int no);
  void MoveBg();
  Boss* SetBoss();
  sg::Animator* SetRotParent();
  void StartLoopBoss();
  // The boss number (bgNo) of the base the next base level shows: the next base in order,
  // and base 0 after the last (the loop starts or wraps there).
  int NextBossNo() const;
  // SetBoss and SetRotParent as the plane calls them by name (the result is not needed there).
  void ActivateBoss();
  void ParentRotObj();

  // The base a level shows: level number n (shown to the player, "levelNoPref" + 1) against
  // `bases` backgrounds, with the loop index (-1 before the loop). Sets `loops` when the loop
  // has started or starts with this level.
  static int BaseFor(int n, int loop, int bases, bool& loops);

  const basespawner& currentBs() const { return currentBs_; }
  sg::GameObject* currentBg() const { return currentBg_.get(); }
  sg::GameObject* MovebgObj() const { return MovebgObj_.get(); }

 private:
  gamemanager* Session() const;
  int ReadLoop(const sg::Prefs& prefs) const;

  basespawner currentBs_;
  sg::Ref<sg::GameObject> currentBg_;
  sg::Ref<sg::GameObject> MovebgObj_;
};

}  // namespace game

// The base level manager of the base-level scene: it decides which base the level shows (background
// model, sky and fog, platform colour, throwables, boss and the plane's circling animation) from
// the level number. The first bases come in order, one every five levels; once all have been
// passed the bases repeat in a loop whose position is saved as "bossRandomLevelNoPref".
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "boss/base_design.h"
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

class LevelSession;

class BaseLevelManager : public sg::Component {
 public:
  static void Reflect(sg::TypeBuilder<BaseLevelManager>& r);

  static constexpr float kScrollSpeed = -15;

  std::vector<BaseDesign> baseDesigns;
  std::vector<sg::Ref<sg::GameObject>> backgrounds;
  sg::Ref<sg::Transform> backgroundRoot;
  sg::Ref<Scroller> scroller;
  std::vector<sg::Ref<Boss>> bosses;
  std::vector<std::string> bossSprites;
  sg::Ref<sg::Image> bossImage;
  std::vector<sg::Ref<sg::Animator>> circlings;
  sg::Ref<sg::Transform> circlingRider;
  std::vector<sg::Ref<sg::GameObject>> throwableGroups;
  std::vector<std::shared_ptr<sg::Material>> skies;
  std::vector<sg::Color> fogColors;
  std::vector<sg::Color> platformColors;
  std::shared_ptr<sg::Material> platformMaterial;
  std::vector<sg::Ref<sg::GameObject>> secondBaseExtras;
  std::vector<sg::Ref<sg::GameObject>> spawners;
  int baseNumber = 0;
  int loopBase = -1;
  int bossNumber = 0;
  bool isLooping = false;
  sg::Ref<LevelSession> session;

  void Awake() override;
  void Start() override;

  void ChooseBase();
  void BuildBase();
  void SetSky(int no);
  void StartScrolling();
  Boss* RevealBoss();
  sg::Animator* MountOnCircling();
  void AdvanceLoop();
  // The boss number (BaseDesign::boss) of the base the next base level shows: the next base in order,
  // and base 0 after the last (the loop starts or wraps there).
  int NextBossNumber() const;
  // RevealBoss and MountOnCircling as the plane calls them by name (the result is not needed there).
  void ActivateBoss();
  void HandCirclingToPlane();

  // The base a level shows: level number n (shown to the player, "levelNoPref" + 1) against
  // `bases` backgrounds, with the loop index (-1 before the loop). Sets `loops` when the loop
  // has started or starts with this level.
  static int BaseFor(int n, int loop, int bases, bool& loops);

  const BaseDesign& CurrentBase() const { return currentBase_; }
  sg::GameObject* CurrentBackground() const { return currentBackground_.get(); }
  sg::GameObject* HiddenPiece() const { return hiddenPiece_.get(); }

 private:
  LevelSession* Session() const;
  int ReadLoop(const sg::Prefs& prefs) const;

  BaseDesign currentBase_;
  sg::Ref<sg::GameObject> currentBackground_;
  sg::Ref<sg::GameObject> hiddenPiece_;
};

}  // namespace game

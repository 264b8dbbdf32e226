// One row object of the ring course, reused for many rows: it shows a row design (gates, an
// obstacle, an enemy missile, neutral bombs, a direction marker) and reports when the swarm
// passes it so the course builder can place the next row.
#pragma once

#include <vector>

#include "platform/animator.h"
#include "platform/component.h"
#include "platform/game_object.h"
#include "platform/object.h"
#include "rocketrun/fwd.h"
#include "rocketrun/ringsaction.h"

namespace sg {
class Collider;
class World;
}  // namespace sg

namespace game {

class ringsParent : public sg::Component {
 public:
  static void Reflect(sg::TypeBuilder<ringsParent>& r);

  // Where fans go relative to a marker row: fan 0 at a curve, fan 1 at a back-to-normal row.
  static constexpr sg::Vector3 kCurveFanOffset{0, -45, -12};
  static constexpr sg::Vector3 kBackFanOffset{0, 15, 30};
  // x of the first and of every later neutral-bomb group of a row with several groups.
  static constexpr float kGroupLeftX = -1.5f, kGroupRightX = 1.5f;

  std::vector<sg::Ref<rings>> ringsC;
  std::vector<sg::Ref<obs>> RingObs;
  sg::Ref<sg::Animator> anim;
  sg::Ref<rocketObs> RocketObj;
  sg::Ref<sg::Transform> neutralBombPos;
  sg::Ref<ringmanager> rM;
  sg::Ref<ExtrasManager> exM;

  int obsCount = 1;
  bool isCollected = false;
  bool isSpawnedFirst = false;
  bool isCurved = false;
  bool isBackNormal = false;
  bool isCurveDisabled = false;
  bool isnrmlDisabled = false;
  bool hasRocket = false;

  // Which of the two obstacle slots the next non-swaying obstacle row uses; class-wide, kept
  // for the whole run of the program (one world).
  static int& ch(sg::World& world);

  void Awake() override;
  void OnTriggerEnter(sg::Collider& other) override;

  void ResetObs();
  void SetNeutralBombs(int totalCount, const ringsaction& r, float xPos);
  void EnableAnim();
  void SetCount(int spawnCount, int order, const ringsaction& rA);
  void SetAction(int ringNo, int no, int value, int varValue, newrocketContrlr* rC, bool hasSingObs, int ObsCount);
  void SetObsCount(int spawnCount, bool isAnim, bool isCurveLevel, int obsType, int bigObsNo);
  void SetSingleObsCount(int spawnCount, int childNo);
  void EnableRocket(bool isTrue, float rocketP);
  void CheckCurveRings(bool iscurvelvl, bool isBacktoNrml);
  void SetCurved();
  void SetBackNormal();

  // Run by name after the swarm passes a marker row.
  void EnableRotate();
  void EnableCurveRings();
  void EnableNormalRings();

  bool isDone() const { return isDone_; }

 private:
  void Show(bool on);
  void ShowHiddenRows(bool behindCurve);

  bool isDone_ = false;
};

}  // namespace game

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
#include "rocketrun/row_design.h"

namespace sg {
class Collider;
class World;
}  // namespace sg

namespace game {

class CourseRow : public sg::Component {
 public:
  static void Reflect(sg::TypeBuilder<CourseRow>& r);

  // Where fans go relative to a marker row: fan 0 at a curve, fan 1 at a back-to-normal row.
  static constexpr sg::Vector3 kCurveFanOffset{0, -45, -12};
  static constexpr sg::Vector3 kBackFanOffset{0, 15, 30};
  // x of the first and of every later neutral-bomb group of a row with several groups.
  static constexpr float kGroupLeftX = -1.5f, kGroupRightX = 1.5f;

  std::vector<sg::Ref<RingGate>> gates;
  std::vector<sg::Ref<ObstacleRing>> obstacles;
  sg::Ref<sg::Animator> swayAnimator;
  sg::Ref<EnemyMissile> missile;
  sg::Ref<sg::Transform> neutralBombPoint;
  sg::Ref<CourseBuilder> courseBuilder;
  sg::Ref<CourseExtras> extras;

  int obstacleParts = 1;
  bool gateTaken = false;
  bool inFirstBatch = false;
  bool isCurveMarker = false;
  bool isBackToNormalMarker = false;
  bool hiddenBehindCurve = false;
  bool hiddenBehindBackToNormal = false;
  bool missileWaiting = false;

  // Which of the two obstacle slots the next non-swaying obstacle row uses; class-wide, kept
  // for the whole run of the program (one world).
  static int& ObstacleSlotToggle(sg::World& world);

  void Awake() override;
  void OnTriggerEnter(sg::Collider& other) override;

  void ResetRow();
  void PlaceNeutralBombs(int groups, const RowDesign& design, float x);
  void StartSway();
  void ShowGates(int gateCount, int order, const RowDesign& design);
  void SetUpSlot(int slot, int gateOperation, int value, int gateTarget, SwarmController* swarmController,
                 bool hasSingleObstacle, int parts);
  void ShowObstacle(int parts, bool sways, bool inCurve, int kind, int bigStyle);
  void ShowSingleObstacle(int parts, int slot);
  void ArmMissile(bool inTurnStretch, float missileX);
  void HideBehindMarker(bool inCurve, bool inBackToNormal);
  void MarkCurve();
  void MarkBackToNormal();

  // Run by name after the swarm passes a marker row.
  void TurnSwarm();
  void ShowRowsAfterCurve();
  void ShowRowsAfterBackToNormal();

  bool isDone() const { return isDone_; }

 private:
  void Show(bool on);
  void ShowHiddenRows(bool behindCurve);

  bool isDone_ = false;
};

}  // namespace game

// The course builder of a rocket run: it picks the course for the saved rocket-level number
// (designed courses first, then a fixed cycle through the later ones), sets the sky and the
// power targets, places its pool of row objects down the course, re-places each row object
// further on once the swarm has passed it, places the end of the course, and saves how far
// the player has come.
#pragma once

#include <string>
#include <vector>

#include "platform/component.h"
#include "platform/game_object.h"
#include "platform/object.h"
#include "platform/sequence.h"
#include "rocketrun/fwd.h"
#include "rocketrun/course_design.h"
#include "session/fwd.h"

namespace game {

class CourseBuilder : public sg::Component {
 public:
  static void Reflect(sg::TypeBuilder<CourseBuilder>& r);

  // Once the designed courses are used up the game cycles through courses kFirstCycled .. n-1.
  static constexpr int kFirstCycled = 11;
  // Wait between rows of the first batch, and from passing a row to placing the next.
  static constexpr float kFirstBatchStep = 0.05f;
  static constexpr float kNextRowDelay = 1;
  // A course that ends ahead lies this much further along.
  static constexpr float kFrontEndingShift = 15;

  std::vector<CourseDesign> courses;
  std::vector<sg::Ref<CourseRow>> rowObjects;
  sg::Ref<sg::GameObject> endZone;
  sg::Ref<sg::Transform> backgrounds;
  std::vector<sg::Ref<sg::GameObject>> backgroundPrefabs;
  sg::Ref<sg::Transform> backgroundParts;
  sg::Ref<SwarmController> swarm;
  sg::Ref<LevelSession> session;
  sg::Ref<LevelInterface> interface;

  int runNumber = 0;
  int cycleCursor = kFirstCycled;
  CourseDesign course;
  int rowCursor = 0;
  bool inCurve = false;
  bool inBackToNormal = false;
  bool runsAhead = false;
  sg::Ref<CourseRow> startMissileRow;
  int backgroundPart = 0;
  int randomBackground = 0;
  int randomPartBackground = 0;
  int randomPart = 0;
  sg::Ref<sg::GameObject> currentBackground;
  sg::Ref<sg::GameObject> currentPart;

  void Start() override;

  void LaunchStartMissile();
  void RowPassed();
  void PlaceNextRow();
  void PlaceRow(int i);
  void PlaceEnd(float distance, float frontDistance);
  void SaveProgress();
  void ShowBackground();
  void RebuildCourse();
  void SetPowerTargets();

  // The course index played for rocket-level number run with the cycle cursor a, and the
  // cursor after it; n designed courses.
  static int ChooseCourse(int run, int a, int n, int& nextCursor);
  // Where the end of a course lies: (local y, local z) from walking its rows.
  static sg::Vector2 EndPosition(const CourseDesign& course);

  int RowsPlaced() const { return rowsPlaced_; }
  float NextRowY() const { return nextRowY_; }
  int CourseIndex() const { return courseIndex_; }

 private:
  sg::Sequence PlaceFirstBatch();
  void SetUpRow(CourseRow& row, const RowDesign& design);
  void ApplyMarker(CourseRow& row, const RowDesign& design);
  int PartCount(int bg) const;

  int rowsPlaced_ = 0;
  float nextRowY_ = 0;
  int courseIndex_ = -1;
};

}  // namespace game

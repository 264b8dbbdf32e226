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
#include "rocketrun/levelmanager.h"
#include "session/fwd.h"

namespace game {

class ringmanager : public sg::Component {
 public:
  static void Reflect(sg::TypeBuilder<ringmanager>& r);

  // Once the designed courses are used up the game cycles through courses kFirstCycled .. n-1.
  static constexpr int kFirstCycled = 11;
  // Wait between rows of the first batch, and from passing a row to placing the next.
  static constexpr float kFirstBatchStep = 0.05f;
  static constexpr float kNextRowDelay = 1;
  // A course that ends ahead lies this much further along.
  static constexpr float kFrontEndingShift = 15;

  std::vector<levelmanager> levels;
  std::vector<sg::Ref<ringsParent>> rParents;
  sg::Ref<sg::GameObject> EndPart;
  sg::Ref<sg::Transform> BgParent;
  std::vector<sg::Ref<sg::GameObject>> BgPrefab;
  sg::Ref<sg::Transform> partsParent;
  sg::Ref<newrocketContrlr> rC;
  sg::Ref<gamemanager> gM;
  sg::Ref<IngameUI> UI;

  int rocketLevelNoPref = 0;
  int randomNoPref = kFirstCycled;
  levelmanager l;
  int currentRingCount = 0;
  bool isCurveLevel = false;
  bool isBackNomral = false;
  bool movingFront = false;
  sg::Ref<ringsParent> startRocket;
  int partNoPref = 0;
  int randomBgNo = 0;
  int randomBgPartNo = 0;
  int randomPartNo = 0;
  sg::Ref<sg::GameObject> CurrentBgObj;
  sg::Ref<sg::GameObject> CurrentPart;

  void Start() override;

  void SpawnFirstRocket();
  void DisablePrevRing();
  void EnableNextRing();
  void SpawnNextRing(int i);
  void EnableEnd(float distance, float frontDis);
  void SaveParts();
  void SetBG();
  void EnableBg();
  void SetPowers();

  // The course index played for rocket-level number runNo with the cycle cursor a, and the
  // cursor after it; n designed courses.
  static int ChooseLevel(int runNo, int a, int n, int& nextCursor);
  // Where the end of a course lies: (local y, local z) from walking its rows.
  static sg::Vector2 EndPosition(const levelmanager& course);

  int ringenableCount() const { return ringenableCount_; }
  float spawnDis() const { return spawnDis_; }
  int levelIndex() const { return levelIndex_; }

 private:
  sg::Sequence PlaceFirstBatch();
  void SetUpRow(ringsParent& row, const ringsaction& rA);
  void ApplyMarker(ringsParent& row, const ringsaction& rA);
  int PartCount(int bg) const;

  int ringenableCount_ = 0;
  float spawnDis_ = 0;
  int levelIndex_ = -1;
};

}  // namespace game

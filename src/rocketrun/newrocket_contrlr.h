// The player's swarm in a rocket run: rockets that travel down the ring course on their own
// while a finger drags them left and right. It owns the numbers that gates change (rocket
// count and rocket level), the rocket model the level selects, the run power derived from
// them, the ring formation the rockets fly in, the number board above the swarm, and the
// swarm's side of every contact with obstacles and enemy missiles.
//
// Gates, side extras and the upgrade buttons change the swarm only through AddRocket,
// RemoveRocket, AddLevels and ReduceLevels; the end sequence takes it over at the end zone.
#pragma once

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/animator.h"
#include "platform/collider.h"
#include "platform/component.h"
#include "platform/game_object.h"
#include "platform/object.h"
#include "platform/particles.h"
#include "platform/ui_widgets.h"
#include "platform/vecmath.h"
#include "rocketrun/fwd.h"
#include "session/fwd.h"
#include "services/fwd.h"

namespace game {

class newrocketContrlr : public sg::Component {
 public:
  static void Reflect(sg::TypeBuilder<newrocketContrlr>& r);

  // At most this many rocket objects exist at once. A multiply gate can take the count to
  // millions; the numbers (spawnCount, power) stay exact and only the objects stop growing.
  static constexpr int kMaxRocketObjects = 20000;
  // The swarm grows beyond this many rockets by shrinking its scale (see SwarmScale).
  static constexpr int kScaleFromCount = 20;
  static constexpr float kGrowSeconds = 0.5f;

  // Steering and travel.
  float swipeSpeed = 1;
  float xMin = -3;
  float xMax = 3;
  float moveSpeed = 10;
  bool isForward = true;
  bool isMobile = false;
  bool stopMovement = true;
  bool slowRocket = false;

  // Formation.
  sg::Ref<sg::Transform> rocketParent;
  int MultiplyBombCount = 4;
  float radiusX = 0.5f;
  float radiusZ = 0.5f;
  float radiusClamp = 0;
  float _radiusValue = 1;
  // The formation's outermost ring reaches at most this far sideways from the swarm's centre
  // (rocket-parent units, scale included); a bigger swarm packs its rings closer instead of
  // spreading over the track. 0: no limit.
  float formationHalfWidth = 0;
  // The obstacle volume that covers the formation (see SwarmHull), sized on every placement
  // to the formation's footprint plus hullPadding (a rocket's thickness).
  sg::Ref<sg::BoxCollider> formationHull;
  float hullPadding = 0.6f;
  // The number board keeps this far beyond the formation's edge (rocket-parent units), on the
  // screen side away from the course ahead and facing the camera, so that it covers neither
  // the swarm nor the rows; the length of its designed position is added for its own size.
  float boardClearance = 0;
  // Where the board moves at the end hand-over (rocket-parent local; its z is world up once the
  // swarm faces the row) and how much larger it grows there: the POWER board has to stand
  // clear above the rockets flying off, not among them.
  sg::Vector3 endBoardPosition;
  float endBoardScale = 1;

  // Rockets: the template's first child holds one model object per rocket model.
  sg::Ref<sg::GameObject> rocketPrefab;
  std::vector<sg::Ref<sg::GameObject>> activeRocketList;
  std::vector<sg::Ref<sg::GameObject>> totalRockets;
  int spawnCount = 0;

  // Numbers.
  std::vector<int> upgradeValList;
  int PrevUpgradeVal = 0;
  int nextUpgradeVal = 0;
  int currentLevel = 0;
  int startCount = 0;
  int currentLevelNo = 0;
  int currentRocketNo = 0;
  int powerLevel = 0;
  int currentPowerNo = 0;
  int partDestroyed = 0;
  bool isEndPart = false;
  float finalMoveSpeed = 18;

  // Effects: collectParticles 0 level gained, 1 loss, 2 model upgrade, 3 rockets gained.
  std::vector<sg::Ref<sg::ParticleSystem>> collectParticles;
  std::vector<sg::Ref<sg::ParticleSystem>> smokePart;
  sg::Ref<sg::ParticleSystem> obsHitParticle;
  std::vector<sg::Ref<sg::ParticleSystem>> obsBreakParticle;

  // Number board above the swarm.
  sg::Ref<sg::GameObject> LevelDisplayObj;
  sg::Ref<sg::Text> DisplayText;
  sg::Ref<sg::Text> LevelNoText;
  sg::Ref<sg::Slider> levelIndiSlider;
  sg::Ref<sg::Animator> upgradeUIAnim;
  sg::Ref<sg::Text> nextRocketText;
  std::vector<sg::Color> textColors;
  sg::Ref<sg::Image> borderImg;
  std::string PowerBorder;
  bool startDisplay = false;

  // Course orientation.
  sg::Ref<sg::Transform> ringparent;
  sg::Ref<sg::Transform> BgParent;
  sg::Ref<sg::GameObject> endCam;

  // Links.
  sg::Ref<gamemanager> gM;
  sg::Ref<IngameUI> UI;
  sg::Ref<sg::GameObject> eM;  // upgrade economy, reached by its operation names
  sg::Ref<ExtrasManager> exM;

  void Awake() override;
  void Start() override;
  void Update() override;
  void LateUpdate() override;
  void OnTriggerEnter(sg::Collider& other) override;
  // An obstacle part touched by the swarm's volume or by the formation's hull: its whole
  // obstacle goes and costs its parts (a big obstacle one rocket). Handled once per obstacle.
  void ObstacleContact(sg::Collider& other);
  // Ring spacing factor in (0, 1] and the formation's half extents (x, z, rocket-parent
  // local units) for the rockets placed now.
  float formationSpacing() const { return spacing_; }
  sg::Vector2 formationExtent() const { return extent_; }

  // Operations of the other parts of the game.
  void StartRocket();
  void CalculateValues();
  void AddRocket(int Count, sg::Vector3 Pos, bool isStart);
  void RemoveRocket(int Count, sg::Vector3 Pos);
  void AddLevels(int Val, sg::Vector3 Pos, bool IsMenu);
  void ReduceLevels(int Val, sg::Vector3 Pos);
  void RotateLevel();
  void RotateBombEnd();
  void SetLevelSlider(float maxVal);
  void ReducePower(int Value);
  void DisplayLevelText(int ActionNo);
  void AdjustBombPos();
  std::string SetRocketName() const;
  void PlayCollectParticle(int no, sg::Vector3 Pos);
  void SetPower();
  // The economy's upgrade buttons: one more rocket, Val more levels (menu mode).
  void UpdateRocketCount();
  void UpdateRocketLevel(int Val);

  // The rocket model in use (the session's rocketNoPref).
  int modelIndex() const;
  // Rocket objects that exist for the swarm (at most kMaxRocketObjects).
  int rocketObjects() const { return static_cast<int>(activeRocketList.size()); }
  bool steeringBlocked() const { return stopCircleMovement; }
  float lastSteer() const { return MouseX; }

  // The rules behind the numbers, exposed for the tests and the bot.
  // Scale of the rocket parent for a swarm of count rockets (count > kScaleFromCount).
  static float SwarmScale(int count);
  // Squeeze factor for the rocket parent's world x.
  static float Squeeze(float x, float radiusClamp);
  // Ring j (1-based) and angle (radians) of list index i in a formation of M per ring.
  static void RingOf(int i, int M, int& ring, float& angle);
  // The model for a level: k - 1 for the smallest k with level < thresholds[k]; -1 when the
  // level is at or above the last threshold.
  static int ModelForLevel(const std::vector<int>& thresholds, int level);
  // Spacing factor that keeps rings out to outerRing within halfWidth at ring spacing radiusX
  // and parent scale; 1 when they fit (or without a limit).
  static float RingSpacing(int outerRing, float radiusX, float scale, float halfWidth);

 private:
  void Steer();
  sg::Vector3 ParentPosition() const;
  void Travel();
  void EnsureOffsets(int n);
  void PlaceFormation(bool smooth);
  void SetSwarmSize();
  void UpgradeModel(int n, bool isStart, sg::Vector3 Pos);
  void DowngradeModel(int n);
  void SetModelIndex(int n);
  void RefreshThresholds();
  void SwapModels(int from, int to);
  void ShowModel(sg::GameObject& rocket, int model, bool on);
  sg::GameObject* TakeRocket();
  sg::Transform& RocketHolder();
  void HitEffect(sg::Vector3 pos, int breakNo);
  void ShowBoardNumber(int value);
  // The board number turns to textColors[colorNo] and back to white, 0.25 s each way.
  void FlashNumber(int colorNo);
  void MoveSlider(int value);
  void PlaySound(const char* name);
  void VibratePeek();
  void VibrateCollect();
  void VibrateSuccess();
  void RefreshStars();
  const std::vector<std::string>* rocketNames() const;

  void FitHullAndBoard();
  float spacing_ = 1;
  sg::Vector2 extent_;
  sg::Vector3 boardBase_;
  bool boardBaseKnown_ = false;
  bool stopCircleMovement = false;
  float MouseX = 0;
  bool isfront = false;
  int smokePartNo = 0;
  int localModel_ = 0;  // the model index when no session manager is linked
  sg::Ref<AudioManager> aM;
  sg::Ref<VibrationManager> vM;
  // Unit offsets (ring j × cos a, ring j × sin a) of each list index, for MultiplyBombCount
  // cachedM_; the formation is recomputed every frame while the finger is down.
  std::vector<sg::Vector2> ringOffsets_;
  int cachedM_ = 0;
  // The rockets' transforms in list order, so the per-frame placement walks plain pointers.
  // Rebuilt whenever the list changed (the end sequence takes rockets off its front).
  std::vector<sg::Transform*> placed_;
  sg::Ref<sg::Transform> holder_;
  bool placedDirty_ = true;
  void EnsurePlaced();
  // Rockets growing in (scale 0 to 1 over kGrowSeconds, out-back), by when they started. The
  // swarm grows them itself: thousands of rockets can join in one frame, and a pooled rocket
  // that joins again simply restarts its growth.
  struct Growth {
    sg::Ref<sg::GameObject> rocket;
    double start;
  };
  std::unordered_map<const sg::GameObject*, Growth> growing_;
  void Grow();
};

}  // namespace game

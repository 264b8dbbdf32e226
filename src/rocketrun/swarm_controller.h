// The player's swarm in a rocket run: rockets that travel down the ring course on their own
// while a finger drags them left and right. It owns the numbers that gates change (rocket
// count and rocket level), the rocket model the level selects, the run power derived from
// them, the ring formation the rockets fly in, the number board above the swarm, and the
// swarm's side of every contact with obstacles and enemy missiles.
//
// Gates, side extras and the upgrade buttons change the swarm only through AddRockets,
// RemoveRockets, AddLevels and RemoveLevels; the end sequence takes it over at the end zone.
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

class SwarmController : public sg::Component {
 public:
  static void Reflect(sg::TypeBuilder<SwarmController>& r);

  // At most this many rocket objects exist at once. A multiply gate can take the count to
  // millions; the numbers (rocketCount, power) stay exact and only the objects stop growing.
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
  bool speedingUp = false;

  // Formation.
  sg::Ref<sg::Transform> rocketParent;
  int rocketsPerRing = 4;
  float radiusX = 0.5f;
  float radiusZ = 0.5f;
  float squeezeFrom = 0;
  float squeeze = 1;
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
  std::vector<sg::Ref<sg::GameObject>> activeRockets;
  std::vector<sg::Ref<sg::GameObject>> spareRockets;
  int rocketCount = 0;

  // Numbers.
  std::vector<int> modelThresholds;
  int modelThreshold = 0;
  int nextModelThreshold = 0;
  int rocketLevel = 0;
  int startCount = 0;
  int levelsGained = 0;
  int rocketsGained = 0;
  int power = 0;
  int gainedPower = 0;
  int targetsDestroyed = 0;
  bool inEndSequence = false;
  float endMoveSpeed = 18;

  // Effects: collectParticles 0 level gained, 1 loss, 2 model upgrade, 3 rockets gained.
  std::vector<sg::Ref<sg::ParticleSystem>> collectParticles;
  std::vector<sg::Ref<sg::ParticleSystem>> upgradeSmokes;
  sg::Ref<sg::ParticleSystem> obstacleHitParticle;
  std::vector<sg::Ref<sg::ParticleSystem>> obstacleBreakParticles;

  // Number board above the swarm.
  sg::Ref<sg::GameObject> board;
  sg::Ref<sg::Text> boardCaption;
  sg::Ref<sg::Text> boardNumber;
  sg::Ref<sg::Slider> levelSlider;
  sg::Ref<sg::Animator> boardAnimator;
  sg::Ref<sg::Text> nextModelText;
  std::vector<sg::Color> flashColors;
  sg::Ref<sg::Image> boardBorder;
  std::string powerBorderSprite;
  bool countingUp = false;

  // Course orientation.
  sg::Ref<sg::Transform> courseRoot;
  sg::Ref<sg::Transform> backgrounds;
  sg::Ref<sg::GameObject> endCamera;

  // Links.
  sg::Ref<LevelSession> session;
  sg::Ref<LevelInterface> interface;
  sg::Ref<sg::GameObject> economy;  // upgrade economy, reached by its operation names
  sg::Ref<CourseExtras> extras;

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
  void StartRun();
  void ReadUpgrades();
  void AddRockets(int count, sg::Vector3 pos, bool isStart);
  void RemoveRockets(int count, sg::Vector3 pos);
  void AddLevels(int levels, sg::Vector3 pos, bool fromMenu);
  void RemoveLevels(int levels, sg::Vector3 pos);
  void TurnCourse();
  void TurnForEnd();
  void SyncLevelSlider(float maxVal);
  void ReducePower(int amount);
  void ShowLevelChange(int colorIndex);
  void UpdateFormation();
  std::string ModelName() const;
  void PlayChangeEffect(int no, sg::Vector3 pos);
  void UpdatePower();
  // The economy's upgrade buttons: one more rocket, or more levels (menu mode).
  void BuyRocket();
  void BuyLevels(int levels);

  // The rocket model in use (the session's rocketModel).
  int modelIndex() const;
  // Rocket objects that exist for the swarm (at most kMaxRocketObjects).
  int rocketObjects() const { return static_cast<int>(activeRockets.size()); }
  bool steeringBlocked() const { return steeringLocked_; }
  float lastSteer() const { return lastSteer_; }

  // The rules behind the numbers, exposed for the tests and the bot.
  // Scale of the rocket parent for a swarm of count rockets (count > kScaleFromCount).
  static float SwarmScale(int count);
  // Squeeze factor for the rocket parent's world x.
  static float Squeeze(float x, float clamp);
  // Ring j (1-based) and angle (radians) of list index i in a formation of M per ring.
  static void RingAndAngle(int i, int M, int& ring, float& angle);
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
  void UpgradeModel(int n, bool isStart, sg::Vector3 pos);
  void DowngradeModel(int n);
  void SetModelIndex(int n);
  void RefreshThresholds();
  void SwapModels(int from, int to);
  void ShowModel(sg::GameObject& rocket, int model, bool on);
  sg::GameObject* TakeRocket();
  sg::Transform& RocketHolder();
  void HitEffect(sg::Vector3 pos, int breakEffect);
  void ShowBoardNumber(int value);
  // The board number turns to flashColors[nextColor] and back to white, 0.25 s each way.
  void FlashNumber(int colorIndex);
  void MoveSlider(int value);
  void PlaySound(const char* name);
  void VibratePeek();
  void VibrateCollect();
  void VibrateSuccess();
  void RefreshStars();
  const std::vector<std::string>* ModelNames() const;

  void FitHullAndBoard();
  float spacing_ = 1;
  sg::Vector2 extent_;
  sg::Vector3 boardBase_;
  bool boardBaseKnown_ = false;
  bool steeringLocked_ = false;
  float lastSteer_ = 0;
  bool facingAhead_ = false;
  int nextSmoke_ = 0;
  int localModel_ = 0;  // the model index when no session is linked
  sg::Ref<AudioManager> audio_;
  sg::Ref<VibrationManager> haptics_;
  // Unit offsets (ring j × cos a, ring j × sin a) of each list index, for a rocketsPerRing of
  // cachedPerRing_; the formation is recomputed every frame while the finger is down.
  std::vector<sg::Vector2> ringOffsets_;
  int cachedPerRing_ = 0;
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

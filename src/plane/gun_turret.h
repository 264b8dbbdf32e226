// The player's machine gun in plane levels, base and boss levels and every scene that gives the
// player a gun. A drag swings it in pitch and yaw within its limits; the main camera, mounted on
// the gun, gives the line of fire. While the finger is down and the centre line rests on a
// target, the crosshair turns red, the view zooms and bullets leave at a fixed rate from two
// pools recycled oldest-first (two barrels with the double gun). The gun also holds the player's
// health: at zero the level fails.
#pragma once

#include <string>
#include <vector>

#include "platform/animator.h"
#include "platform/component.h"
#include "platform/game_object.h"
#include "platform/object.h"
#include "platform/particles.h"
#include "platform/ui_widgets.h"
#include "platform/vecmath.h"
#include "plane/fwd.h"

namespace game {

class AudioManager;
class LevelSession;

class GunTurret : public sg::Component {
 public:
  static void Reflect(sg::TypeBuilder<GunTurret>& r);

  // Bullets sit on this layer, which the centre-line test leaves out, so a shot never blocks
  // the next one.
  static constexpr int kBulletLayer = 2;
  static constexpr float kSmoothing = 10;
  static constexpr float kZoomDelay = 0.4f;
  static constexpr float kOffGunDelay = 2;
  static constexpr float kFailDelay = 2;
  static constexpr int kBossHit = 35;
  static constexpr float kPopSeconds = 1, kPopDelay = 0.1f;
  static constexpr float kFirstShotDelay = 0.5f;

  float rotationSpeed = 120;
  sg::Vector2 pitchLimits = sg::Vector2(-30, 20);
  sg::Vector2 yawLimits = sg::Vector2(-40, 40);
  sg::Vector3 targetRotation;
  bool isLive = false;
  sg::Ref<sg::Image> cursor;
  sg::Ref<sg::Animator> cursorAnimator;
  sg::Ref<sg::Outline> cursorOutline;
  sg::Ref<sg::Transform> mainCamera;
  sg::Ref<sg::GameObject> zoomCamera;
  std::vector<sg::Ref<sg::Transform>> bullets;
  std::vector<sg::Ref<sg::Transform>> secondBullets;
  sg::Ref<sg::Transform> muzzlePoint;
  float rateOfFire = 0.2f;
  sg::Ref<sg::Animator> gunAnimator;
  sg::Ref<sg::Animator> barrelAnimator;
  sg::Ref<sg::ParticleSystem> muzzle;
  sg::Ref<sg::ParticleSystem> firingEffect;
  sg::Ref<sg::Animator> failAnimator;
  float health = 1;
  bool canShoot = true;
  sg::Ref<sg::Transform> firstMuzzlePoint, secondMuzzlePoint;
  sg::Ref<sg::ParticleSystem> firstMuzzle, secondMuzzle;
  sg::Ref<sg::Animator> firstBarrelAnimator, secondBarrelAnimator, firstGunAnimator, secondGunAnimator;
  sg::Ref<LevelSession> session;
  bool setsGunAtStart = false;
  std::vector<sg::Ref<sg::GameObject>> guns;
  std::vector<sg::Ref<sg::GameObject>> firstDoubleGuns;
  std::vector<sg::Ref<sg::GameObject>> secondDoubleGuns;
  std::vector<sg::Ref<sg::Animator>> gunAnimators;
  std::vector<sg::Ref<sg::Animator>> barrelAnimators;
  std::vector<sg::Ref<sg::Animator>> firstGunAnimators, secondGunAnimators, firstBarrelAnimators, secondBarrelAnimators;
  std::vector<sg::Ref<sg::ParticleSystem>> muzzles, firstMuzzles, secondMuzzles;
  std::vector<sg::Ref<sg::Transform>> muzzlePoints, firstMuzzlePoints, secondMuzzlePoints;
  sg::Ref<sg::ParticleSystem> smoke;
  sg::Ref<sg::GameObject> gunShop;  // the gun shop
  int gunNumber = 0;
  bool inBossFight = false;
  sg::Ref<sg::Image> bossCursor;
  sg::Ref<sg::Animator> bossCursorAnimator;
  sg::Ref<sg::Outline> bossCursorOutline;
  int bossFightHealth = 100;

  void Start() override;
  void Update() override;

  void FindAudio();
  void SetUpGuns(bool isStart);
  void SetUpBullets();
  void StopShooting();
  void Hurt(int val);
  bool HurtInBossFight();
  void HideGun();
  void StartZoom();
  void StopZoom();
  static float ClampAngle(float angle, float min, float max);

  bool isDead() const { return isDead_; }
  bool isZoomed() const { return isZoomed_; }
  float ShotTimer() const { return shotTimer_; }
  float YawStep() const { return yawStep_; }
  float PitchStep() const { return pitchStep_; }
  bool HasDoubleGun() const;

 private:
  void Aim();
  void Fire();
  void ZoomIn();
  void ZoomOut(bool pauseShotSound);
  void Crosshair(bool onTarget);
  void StartFiringVisuals();
  void StopFiringVisuals();
  void ShootBullet();
  static bool IsTarget(const std::string& tag);

  float yawStep_ = 0, pitchStep_ = 0;
  bool isZoomed_ = false;
  float shotTimer_ = kFirstShotDelay;
  bool isDead_ = false;
  sg::Ref<AudioManager> audio_;
};

}  // namespace game

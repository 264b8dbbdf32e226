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
class gamemanager;

class ShooterCntrl : public sg::Component {
 public:
  static void Reflect(sg::TypeBuilder<ShooterCntrl>& r);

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
  sg::Vector2 xClamp = sg::Vector2(-30, 20);
  sg::Vector2 yClamp = sg::Vector2(-40, 40);
  sg::Vector3 targetRotation;
  bool StartMoving = false;
  sg::Ref<sg::Image> cursor;
  sg::Ref<sg::Animator> cursorAnim;
  sg::Ref<sg::Outline> cursorOutline;
  sg::Ref<sg::Transform> mainCam;
  sg::Ref<sg::GameObject> zoomCam;
  std::vector<sg::Ref<sg::Transform>> bullet;
  std::vector<sg::Ref<sg::Transform>> bullet1;
  sg::Ref<sg::Transform> shootPos;
  float rateOfFire = 0.2f;
  sg::Ref<sg::Animator> gunAnim;
  sg::Ref<sg::Animator> barrelAnim;
  sg::Ref<sg::ParticleSystem> muzzle;
  sg::Ref<sg::ParticleSystem> bulletPart;
  sg::Ref<sg::Animator> failAnim;
  float planeHealth = 1;
  bool canshoot = true;
  sg::Ref<sg::Transform> dShootPos1, dShootPos2;
  sg::Ref<sg::ParticleSystem> dmuzzle, dmuzzle1;
  sg::Ref<sg::Animator> dBarrelAnim, dBarrelAnim1, dGunAnim, dGunAnim1;
  sg::Ref<gamemanager> gM;
  bool setGun = false;
  std::vector<sg::Ref<sg::GameObject>> guns;
  std::vector<sg::Ref<sg::GameObject>> Dguns;
  std::vector<sg::Ref<sg::GameObject>> Dguns1;
  std::vector<sg::Ref<sg::Animator>> Anim;
  std::vector<sg::Ref<sg::Animator>> barrelgAnim;
  std::vector<sg::Ref<sg::Animator>> g1Anim, g2Anim, dbarrelg1Anim, dbarrelg2Anim;
  std::vector<sg::Ref<sg::ParticleSystem>> gmuzzle, dgmuzzle1, dgmuzzle2;
  std::vector<sg::Ref<sg::Transform>> BulletPos, dgBulletPos, dgBulletPos1;
  sg::Ref<sg::ParticleSystem> smokePart;
  sg::Ref<sg::GameObject> gsM;  // the gun shop
  int gunShopNoPref = 0;
  bool bossFight = false;
  sg::Ref<sg::Image> Bosscursor;
  sg::Ref<sg::Animator> BosscursorAnim;
  sg::Ref<sg::Outline> BosscursorOutline;
  int bossPlaneHealth = 100;

  void Start() override;
  void Update() override;

  void GetInstance();
  void SetGuns(bool isStart);
  void SetBullets();
  void StopSHooting();
  void Hurt(int val);
  bool ReduceBossPlane();
  void OffGun();
  void StartZoom();
  void StopZoom();
  static float ClampAngle(float angle, float min, float max);

  bool isDead() const { return isDead_; }
  bool isZoomed() const { return isZoomed_; }
  float bulletTimer() const { return bulletTimer_; }
  float xValue() const { return xValue_; }
  float yValue() const { return yValue_; }
  bool doubleGun() const;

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

  float xValue_ = 0, yValue_ = 0;
  bool isZoomed_ = false;
  float bulletTimer_ = kFirstShotDelay;
  bool isDead_ = false;
  sg::Ref<AudioManager> audioM_;
};

}  // namespace game

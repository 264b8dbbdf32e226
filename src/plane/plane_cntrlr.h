// The player's own plane as a level scene shows it: the plane model and skin chosen in the
// shop, its jet sound, and its flight during the opening of the level. In a rocket run it flies
// off when the run starts; in plane and base levels it is stopped and hidden when play begins
// and the gun turret takes over; in base levels the scrolling background brings the end marker
// to it, which starts the boss approach. A hostage level may fly it past once, and a troop
// fight releases the enemy-side camera from it shortly after the start.
#pragma once

#include <string>
#include <vector>

#include "platform/animator.h"
#include "platform/audio.h"
#include "platform/component.h"
#include "platform/game_object.h"
#include "platform/object.h"
#include "platform/render_data.h"
#include "platform/sequence.h"
#include "platform/ui_widgets.h"
#include "plane/fwd.h"

namespace sg {
class Collider;
}

namespace game {

class planeCntrlr : public sg::Component {
 public:
  static void Reflect(sg::TypeBuilder<planeCntrlr>& r);

  static constexpr float kFlyOffZ = 15, kFlyOffSeconds = 2, kFlyOffDelay = 0.1f;
  static constexpr float kLowVolume = 0.1f, kFadeSeconds = 1;
  static constexpr float kFightReleaseDelay = 1.5f;
  static constexpr float kHostageDistance = 200, kHostageSeconds = 2.6f;
  static constexpr float kBossApproachSpeed = -17, kBossHeight = 0.55f, kBossRiseSeconds = 0.4f;
  static constexpr float kTurretResetSeconds = 0.5f;

  sg::Ref<sg::GameObject> sM;  // the shop manager
  sg::Ref<sg::Transform> planeParent;
  bool stopPlane = false;
  std::vector<sg::Ref<sg::MeshRenderer>> jetSkin;
  std::vector<sg::Ref<sg::MeshRenderer>> wings;
  sg::Ref<sg::GameObject> epicExtras;
  float speed = -10;
  std::vector<sg::Ref<sg::AudioSource>> JetAudio;
  sg::Ref<sg::GameObject> bM;  // the base manager
  sg::Ref<sg::Animator> bossFightRotateAnim;
  sg::Ref<ShooterCntrl> sC;
  sg::Ref<sg::GameObject> bS;  // the boss of a base level
  bool isHotageMove = false;
  sg::Ref<sg::Transform> hostageMovePos;
  float scaleVal = 7.4f;
  sg::Ref<sg::GameObject> missilesObj;
  sg::Ref<sg::GameObject> enemyCam;
  sg::Ref<sg::Animator> planeAnim;
  bool isFightLevel = false;
  sg::Ref<sg::GameObject> RVSkinButton;
  sg::Ref<sg::GameObject> FreeSkinButton;
  sg::Ref<sg::Image> SkinRewardImg;
  std::vector<std::string> SkinSprite;
  sg::Ref<sg::Image> BossImg;
  sg::Ref<sg::Image> FightBossImg;
  sg::Ref<sg::Text> bossNameText;
  std::vector<std::string> bossName;

  void Start() override;
  void Update() override;
  void OnTriggerEnter(sg::Collider& other) override;

  void SetPlane();
  void SetPlaneSkin();
  void ChangeExtraMat(int jetNo, int ShopINo);
  void MovePlane();
  void FadeVol();
  void OffPlane();
  void OnPlane();
  void UnparentMissile();
  void MoveHostagePlane();
  void StopBossFight();
  void RvBossAttack();
  void GrantRvBoss(bool isSuccess);

  bool isDOne() const { return isDOne_; }

 private:
  sg::Sequence BossAttack();
  sg::AudioSource* Jet() const;
  // The skin texture of the selected plane: the shop's choice, else what the body wears.
  std::string SkinTexture() const;

  bool isDOne_ = false;
};

}  // namespace game

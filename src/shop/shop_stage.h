// The shop's 3D stage: shows the plane, rocket or gun the player looks at, dresses the plane
// in a skin with its epic extra parts, lays a lock overlay over entries not owned, and turns
// the model while the player drags on the stage picture.
#pragma once

#include <vector>

#include "platform/animator.h"
#include "platform/component.h"
#include "platform/game_object.h"
#include "platform/object.h"
#include "platform/render_data.h"
#include "platform/transform.h"
#include "shop/fwd.h"

namespace sg {
class Image;
class Input;
class ParticleSystem;
}  // namespace sg

namespace game {

class ShopStage : public sg::Component {
 public:
  static void Reflect(sg::TypeBuilder<ShopStage>& r);

  // Where the gun holder's parent sits on the win panel's picture.
  static constexpr float kWinGunY = -0.8f, kWinGunScale = 5.5f;
  static constexpr float kLockedAlpha = 0.7f;

  // Holders whose children are the models by index.
  sg::Ref<sg::Transform> planeModels;
  sg::Ref<sg::Transform> rocketModels;
  sg::Ref<sg::Transform> gunModels;
  std::vector<sg::Ref<sg::MeshRenderer>> planeBodies;  // one per plane model
  std::vector<sg::Ref<sg::MeshRenderer>> wings;
  sg::Ref<sg::Transform> epicExtras;  // child per epic skin, grandchild per plane model
  sg::Ref<sg::GameObject> normalBlade;
  sg::Ref<sg::GameObject> base;
  sg::Ref<sg::ParticleSystem> unlockSmoke;
  sg::Ref<sg::GameObject> container;
  sg::Ref<sg::GameObject> lockedLook;
  sg::Ref<sg::GameObject> unlockedLook;
  sg::Ref<sg::Image> planeShopPicture;
  sg::Ref<sg::Image> gunShopPicture;
  sg::Ref<sg::Transform> turntable;
  sg::Ref<sg::Animator> planeAnimator;
  int turnSpeed = 1000;
  sg::Ref<PlaneShop> planeShop;  // unset: the scene's shop

  // Run-time.
  int shownPlane = 0;
  bool turning = false;

  void Update() override;

  void StartTurn();
  void StopTurn();
  void ShowModel(int model, bool isPlane);
  void ShowUnlockModel(int model, bool isPlane);
  void SwitchPlane(int plane);
  void SwitchSkin(int kind, int skin);
  void SwitchGun(int gun, bool isWinUI);
  void ShowBonusModels(int rocket, int gun);
  void ShowLocked();
  void ShowUnlocked();
  void Hide();
  void HideOverlays();

 private:
  void Show(sg::Transform* holder, bool on);
  void ShowPlane(int model);
  void SetImagesAlpha(float a);
  PlaneShop* Shop() const;
  bool PressStartsTurn(const sg::Input& input) const;
};

}  // namespace game

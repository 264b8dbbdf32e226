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

class shopObj : public sg::Component {
 public:
  static void Reflect(sg::TypeBuilder<shopObj>& r);

  // Where the gun holder's parent sits on the win panel's picture.
  static constexpr float kWinGunY = -0.8f, kWinGunScale = 5.5f;
  static constexpr float kLockedAlpha = 0.7f;

  // Holders whose children are the models by index.
  sg::Ref<sg::Transform> planeParent;
  sg::Ref<sg::Transform> rocketParent;
  sg::Ref<sg::Transform> gunParent;
  std::vector<sg::Ref<sg::MeshRenderer>> jetSkin;  // one per plane model
  std::vector<sg::Ref<sg::MeshRenderer>> wings;
  sg::Ref<sg::Transform> epicJetObj;  // child per epic skin, grandchild per plane model
  sg::Ref<sg::GameObject> normalBlade;
  sg::Ref<sg::GameObject> baseObj;
  sg::Ref<sg::ParticleSystem> smokePart;
  sg::Ref<sg::GameObject> container;
  sg::Ref<sg::GameObject> lockObj;
  sg::Ref<sg::GameObject> UnlockObj;
  sg::Ref<sg::Image> shopImg;
  sg::Ref<sg::Image> gunshopImg;
  sg::Ref<sg::Transform> rotParent;
  sg::Ref<sg::Animator> planeanim;
  int rotSpeed = 1000;
  sg::Ref<shopmanager> sM;  // unset: the scene's shop

  // Run-time.
  int jetno = 0;
  bool canRotate = false;

  void Update() override;

  void StartRot();
  void StopRot();
  void setObj(int value, bool isPlane);
  void setLoadImg(int value, bool isPlane);
  void ChangeJet(int jetNo);
  void ChangeJetSkin(int selectedNo, int skinNo);
  void ChangeGun(int gunNo, bool isWinUI);
  void SetBonusObj(int rocketNo, int gunNo);
  void LockMethod();
  void UnlockMethod();
  void CloseContainer();
  void SetObjForUI();

 private:
  void Show(sg::Transform* holder, bool on);
  void ShowPlane(int value);
  void SetImagesAlpha(float a);
  shopmanager* Shop() const;
  bool PressStartsTurn(const sg::Input& input) const;
};

}  // namespace game

/*
 * Chooses which plane, rocket or gun model is visible, dresses the plane in its skin and turns the
 * model while the pointer is held. Holders are switched on or off as a whole, then one child is
 * picked by index; planes go through ShowPlane, which takes the material and epic extras from the
 * plane shop. SwitchSkin dresses the plane remembered in shownPlane, so SwitchPlane or ShowModel
 * should come first. The lock overlays and the pictures' alpha are kept apart from the models, and
 * only some of the model methods reset them.
 */
#include "shop/shop_stage.h"

#include "platform/field_traits.h"
#include "platform/particles.h"
#include "platform/event_system.h"
#include "platform/input.h"
#include "platform/ui.h"
#include "platform/ui_widgets.h"
#include "platform/world.h"
#include "shop/shop_support.h"
#include "shop/plane_shop.h"

namespace game {

void ShopStage::Reflect(sg::TypeBuilder<ShopStage>& r) {
  r.Field("planeModels", &ShopStage::planeModels).Required();
  r.Field("rocketModels", &ShopStage::rocketModels);
  r.Field("gunModels", &ShopStage::gunModels);
  r.Field("planeBodies", &ShopStage::planeBodies);
  r.Field("wings", &ShopStage::wings);
  r.Field("epicExtras", &ShopStage::epicExtras);
  r.Field("normalBlade", &ShopStage::normalBlade);
  r.Field("base", &ShopStage::base);
  r.Field("unlockSmoke", &ShopStage::unlockSmoke);
  r.Field("container", &ShopStage::container);
  r.Field("lockedLook", &ShopStage::lockedLook);
  r.Field("unlockedLook", &ShopStage::unlockedLook);
  r.Field("planeShopPicture", &ShopStage::planeShopPicture);
  r.Field("gunShopPicture", &ShopStage::gunShopPicture);
  r.Field("turntable", &ShopStage::turntable);
  r.Field("planeAnimator", &ShopStage::planeAnimator);
  r.Field("turnSpeed", &ShopStage::turnSpeed);
  r.Field("planeShop", &ShopStage::planeShop);
  r.Field("shownPlane", &ShopStage::shownPlane);
  r.Method("StartTurn", &ShopStage::StartTurn);
  r.Method("StopTurn", &ShopStage::StopTurn);
  r.Method("ShowLocked", &ShopStage::ShowLocked);
  r.Method("ShowUnlocked", &ShopStage::ShowUnlocked);
  r.Method("Hide", &ShopStage::Hide);
  r.Method("HideOverlays", &ShopStage::HideOverlays);
}

// Dragging -----------------------------------------------------------------------------------

void ShopStage::Update() {
  sg::Input* input = world().TryGet<sg::Input>();
  if (!input) return;
  // The place of the press counts only at its start; the turn then lasts until release, even when
  // the pointer leaves the picture.
  if (!turning && input->primaryPointerDown() && PressStartsTurn(*input)) StartTurn();
  if (turning && !input->primaryPointerHeld()) StopTurn();
  if (turning && turntable) {
    // With a frame of 0.02 s, an axis value of 0.5 and turnSpeed 1000, turn is 0.02 * 0.5 * -1000
    // = -10, applied about the world's Y axis.
    float turn = world().time().deltaTime * (input->GetAxis("Mouse X") * -static_cast<float>(turnSpeed));
    turntable->Rotate(sg::Vector3(0, turn, 0), sg::Space::World);
  }
}

PlaneShop* ShopStage::Shop() const { return planeShop ? planeShop.get() : PlaneShop::Instance.get(); }

// A press on the stage picture turns the model; without a picture, a press on the stage
// itself (where no widget is) does.
bool ShopStage::PressStartsTurn(const sg::Input& input) const {
  sg::Vector2 p = input.primaryPointerPosition();
  if (planeShopPicture) {
    sg::Vector2 local;
    // While the picture is hidden no press starts a turn, as the test below is not reached. The
    // conversion fills local, so Contains has to come after it.
    return planeShopPicture->gameObject().activeInHierarchy() && sg::UiScreenPointToLocal(planeShopPicture->gameObject(), p, local) &&
           sg::UiRectOf(planeShopPicture->gameObject()).Contains(local);
  }
  return !sg::EventSystem::Of(world()).IsPointerOverUI(p);
}

void ShopStage::StartTurn() {
  turning = true;
  // Stops the plane's animation during the drag. StopTurn sets the speed to 1 and does not restore
  // an earlier value.
  if (planeAnimator) planeAnimator->speed = 0;
}

void ShopStage::StopTurn() {
  turning = false;
  if (planeAnimator) planeAnimator->speed = 1;
}

// Models -------------------------------------------------------------------------------------

void ShopStage::Show(sg::Transform* holder, bool on) {
  if (holder) holder->gameObject().SetActive(on);
}

// The plane model dressed in the current choice of skin.
void ShopStage::ShowPlane(int model) {
  // Hiding the guns and updating shownPlane are left to the callers. The skin goes on this model's
  // body only, but on every wing; without a shop or a material they keep what they wear.
  Show(rocketModels.get(), false);
  Show(planeModels.get(), true);
  shop::ShowOnlyChild(planeModels.get(), model);
  if (PlaneShop* shop = Shop()) {
    std::shared_ptr<sg::Material> skin = shop->CurrentSkinMaterial();
    if (skin) {
      if (sg::MeshRenderer* body = shop::At(planeBodies, model)) body->SetMaterial(skin);
      for (auto& w : wings)
        if (w) w->SetMaterial(skin);
    }
    shop->ShowEpicExtras(epicExtras.get(), model, normalBlade.get(), shop->epicSkin);
  }
}

void ShopStage::SwitchPlane(int plane) {
  shownPlane = plane;
  Show(rocketModels.get(), false);
  Show(gunModels.get(), false);
  ShowPlane(plane);
}

void ShopStage::SwitchSkin(int kind, int skin) {
  PlaneShop* shop = Shop();
  if (!shop) return;
  // The body takes the material this call returns, while the wings take the shop's current one,
  // read after the call.
  std::shared_ptr<sg::Material> material =
      shop->DressPlaneModel(kind, skin, epicExtras.get(), shownPlane, normalBlade.get());
  if (sg::MeshRenderer* body = shop::At(planeBodies, shownPlane); body && material) body->SetMaterial(material);
  std::shared_ptr<sg::Material> current = shop->CurrentSkinMaterial();
  if (current)
    for (auto& w : wings)
      if (w) w->SetMaterial(current);
}

// Ends in the unlocked look, so a caller showing something not owned must call ShowLocked
// afterwards. A rocket leaves shownPlane as it was.
void ShopStage::ShowModel(int model, bool isPlane) {
  shop::Show(container, true);
  Show(gunModels.get(), false);
  if (isPlane) {
    ShowPlane(model);
    shownPlane = model;
    shop::Show(base, true);
  } else {
    Show(planeModels.get(), false);
    Show(rocketModels.get(), true);
    shop::ShowOnlyChild(rocketModels.get(), model);
    shop::Show(base, false);
    if (PlaneShop* shop = Shop()) shop->HideEpicExtras(epicExtras.get());
  }
  ShowUnlocked();
}

// Shows the model bare, with no base and neither overlay. shownPlane is not changed, so a later
// SwitchSkin still dresses the plane remembered before.
void ShopStage::ShowUnlockModel(int model, bool isPlane) {
  shop::Show(container, true);
  Show(gunModels.get(), false);
  if (isPlane) {
    ShowPlane(model);
  } else {
    Show(planeModels.get(), false);
    Show(rocketModels.get(), true);
    shop::ShowOnlyChild(rocketModels.get(), model);
    if (PlaneShop* shop = Shop()) shop->HideEpicExtras(epicExtras.get());
  }
  shop::Show(base, false);
  shop::Show(lockedLook, false);
  shop::Show(unlockedLook, false);
  SetImagesAlpha(1);
}

void ShopStage::SwitchGun(int gun, bool isWinUI) {
  shop::Show(container, true);
  Show(rocketModels.get(), false);
  Show(planeModels.get(), false);
  Show(gunModels.get(), true);
  shop::ShowOnlyChild(gunModels.get(), gun);
  if (PlaneShop* shop = Shop()) shop->HideEpicExtras(epicExtras.get());
  // This moves and scales the parent of the gun holder. A later call with isWinUI false does not
  // put it back.
  if (isWinUI && gunModels && gunModels->parent()) {
    sg::Transform* holder = gunModels->parent();
    holder->SetLocalPosition(sg::Vector3(0, kWinGunY, 0));
    holder->SetLocalScale(sg::Vector3(kWinGunScale, kWinGunScale, kWinGunScale));
  }
}

// Shows a rocket and a gun side by side. The container is not switched on here, so it must already
// be active.
void ShopStage::ShowBonusModels(int rocket, int gun) {
  Show(planeModels.get(), false);
  Show(rocketModels.get(), true);
  Show(gunModels.get(), true);
  shop::ShowOnlyChild(gunModels.get(), gun);
  shop::ShowOnlyChild(rocketModels.get(), rocket);
  shop::Show(base, false);
  if (PlaneShop* shop = Shop()) shop->HideEpicExtras(epicExtras.get());
}

// Overlays -----------------------------------------------------------------------------------

void ShopStage::SetImagesAlpha(float a) {
  // The gun picture depends on the plane picture for its colour, so without the latter neither
  // changes.
  if (!planeShopPicture) return;
  // Both pictures take the plane shop picture's colour with the new alpha.
  sg::Color c = planeShopPicture->color;
  c.a = a;
  planeShopPicture->color = c;
  if (gunShopPicture) gunShopPicture->color = c;
}

void ShopStage::ShowLocked() {
  shop::Show(lockedLook, true);
  shop::Show(unlockedLook, false);
  SetImagesAlpha(kLockedAlpha);
}

void ShopStage::ShowUnlocked() {
  shop::Show(lockedLook, false);
  shop::Show(unlockedLook, true);
  SetImagesAlpha(1);
}

void ShopStage::Hide() { shop::Show(container, false); }

// Also hides the base, but leaves the pictures' alpha alone: after ShowLocked they stay at
// kLockedAlpha.
void ShopStage::HideOverlays() {
  shop::Show(unlockedLook, false);
  shop::Show(lockedLook, false);
  shop::Show(base, false);
}

SG_REGISTER_COMPONENT(ShopStage)

}  // namespace game

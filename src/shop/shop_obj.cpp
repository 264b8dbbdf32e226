/*
 * Shows planes, rockets and guns on the shop stage by switching the children of three holders, and
 * dresses planes in materials fetched from the shopmanager. Planes go through ShowPlane, which
 * uses the saved skin; ChangeJetSkin then tries another skin on the plane remembered in jetno, so
 * a plane has to be staged by ChangeJet or setObj first. The lock overlay is separate state,
 * changed by LockMethod and UnlockMethod, though setObj also resets it. Update polls the pointer
 * and turns the model between StartRot and StopRot.
 */
#include "shop/shop_obj.h"

#include "platform/field_traits.h"
#include "platform/particles.h"
#include "platform/event_system.h"
#include "platform/input.h"
#include "platform/ui.h"
#include "platform/ui_widgets.h"
#include "platform/world.h"
#include "shop/shop_support.h"
#include "shop/shopmanager.h"

namespace game {

void shopObj::Reflect(sg::TypeBuilder<shopObj>& r) {
  r.Field("planeParent", &shopObj::planeParent).Required();
  r.Field("rocketParent", &shopObj::rocketParent);
  r.Field("gunParent", &shopObj::gunParent);
  r.Field("jetSkin", &shopObj::jetSkin);
  r.Field("wings", &shopObj::wings);
  r.Field("epicJetObj", &shopObj::epicJetObj);
  r.Field("normalBlade", &shopObj::normalBlade);
  r.Field("baseObj", &shopObj::baseObj);
  r.Field("smokePart", &shopObj::smokePart);
  r.Field("container", &shopObj::container);
  r.Field("lockObj", &shopObj::lockObj);
  r.Field("UnlockObj", &shopObj::UnlockObj);
  r.Field("shopImg", &shopObj::shopImg);
  r.Field("gunshopImg", &shopObj::gunshopImg);
  r.Field("rotParent", &shopObj::rotParent);
  r.Field("planeanim", &shopObj::planeanim);
  r.Field("rotSpeed", &shopObj::rotSpeed);
  r.Field("sM", &shopObj::sM);
  r.Field("jetno", &shopObj::jetno);
  r.Method("StartRot", &shopObj::StartRot);
  r.Method("StopRot", &shopObj::StopRot);
  r.Method("LockMethod", &shopObj::LockMethod);
  r.Method("UnlockMethod", &shopObj::UnlockMethod);
  r.Method("CloseContainer", &shopObj::CloseContainer);
  r.Method("SetObjForUI", &shopObj::SetObjForUI);
}

// Dragging -----------------------------------------------------------------------------------

void shopObj::Update() {
  sg::Input* input = world().TryGet<sg::Input>();
  if (!input) return;
  if (!canRotate && input->primaryPointerDown() && PressStartsTurn(*input)) StartRot();
  // Release is judged by the pointer being held, not by where it is, so a drag goes on after
  // leaving the picture.
  if (canRotate && !input->primaryPointerHeld()) StopRot();
  if (canRotate && rotParent) {
    // The sign makes the model turn against the axis value: rotSpeed 1000, a frame of 0.02 and an
    // axis of 0.5 give -10. World space keeps the turn about the upright axis even when the model
    // is tilted.
    float turn = world().time().deltaTime * (input->GetAxis("Mouse X") * -static_cast<float>(rotSpeed));
    rotParent->Rotate(sg::Vector3(0, turn, 0), sg::Space::World);
  }
}

// Can still be null when no shop is linked or awake, so callers test the result.
shopmanager* shopObj::Shop() const { return sM ? sM.get() : shopmanager::Instance.get(); }

// A press on the stage picture turns the model; without a picture, a press on the stage
// itself (where no widget is) does.
bool shopObj::PressStartsTurn(const sg::Input& input) const {
  sg::Vector2 p = input.primaryPointerPosition();
  if (shopImg) {
    sg::Vector2 local;
    // A hidden picture starts no turn. The conversion fills local, so it has to stand before
    // Contains.
    return shopImg->gameObject().activeInHierarchy() && sg::UiScreenPointToLocal(shopImg->gameObject(), p, local) &&
           sg::UiRectOf(shopImg->gameObject()).Contains(local);
  }
  return !sg::EventSystem::Of(world()).IsPointerOverUI(p);
}

// The animation is frozen for the length of the drag; StopRot sets its speed to 1 whatever it was
// before.
void shopObj::StartRot() {
  canRotate = true;
  if (planeanim) planeanim->speed = 0;
}

void shopObj::StopRot() {
  canRotate = false;
  if (planeanim) planeanim->speed = 1;
}

// Models -------------------------------------------------------------------------------------

void shopObj::Show(sg::Transform* holder, bool on) {
  // This member hides shop::Show inside the class, which is why calls on game objects are written
  // with the namespace.
  if (holder) holder->gameObject().SetActive(on);
}

// The plane model dressed in the current choice of skin.
void shopObj::ShowPlane(int value) {
  // Leaves gunParent and jetno alone, so each caller hides the guns and decides whether to
  // remember the plane.
  Show(rocketParent.get(), false);
  Show(planeParent.get(), true);
  shop::ShowOnlyChild(planeParent.get(), value);
  if (shopmanager* shop = Shop()) {
    // SetJetSkin also updates the shop's own epic parts for the equipped plane; the stage's parts
    // are set by SetEpicExtras below. A null material leaves the old one on.
    std::shared_ptr<sg::Material> skin = shop->SetJetSkin();
    if (skin) {
      if (sg::MeshRenderer* body = shop::At(jetSkin, value)) body->SetMaterial(skin);
      for (auto& w : wings)
        if (w) w->SetMaterial(skin);
    }
    shop->SetEpicExtras(epicJetObj.get(), value, normalBlade.get(), shop->planeEpicSkinNoPref);
  }
}

// Neither opens the container nor touches the overlay, so Press can call it after LockMethod
// without losing the lock.
void shopObj::ChangeJet(int jetNo) {
  jetno = jetNo;
  Show(rocketParent.get(), false);
  Show(gunParent.get(), false);
  ShowPlane(jetNo);
}

void shopObj::ChangeJetSkin(int selectedNo, int skinNo) {
  shopmanager* shop = Shop();
  if (!shop) return;
  // The body takes the skin asked for, while the wings below take the saved one. Trying epic skin
  // 2 with common skin 0 saved gives an epic body and common wings.
  std::shared_ptr<sg::Material> skin = shop->ShopObjSetJetSkin(selectedNo, skinNo, epicJetObj.get(), jetno, normalBlade.get());
  if (sg::MeshRenderer* body = shop::At(jetSkin, jetno); body && skin) body->SetMaterial(skin);
  std::shared_ptr<sg::Material> current = shop->SetJetSkin();
  if (current)
    for (auto& w : wings)
      if (w) w->SetMaterial(current);
}

// Ends unlocked, so a caller showing something not owned must call LockMethod afterwards. Only
// planes get the base and update jetno; rockets have the epic parts cleared.
void shopObj::setObj(int value, bool isPlane) {
  shop::Show(container, true);
  Show(gunParent.get(), false);
  if (isPlane) {
    ShowPlane(value);
    jetno = value;
    shop::Show(baseObj, true);
  } else {
    Show(planeParent.get(), false);
    Show(rocketParent.get(), true);
    shop::ShowOnlyChild(rocketParent.get(), value);
    shop::Show(baseObj, false);
    if (shopmanager* shop = Shop()) shop->TurnOffExtras(epicJetObj.get());
  }
  UnlockMethod();
}

// Shows a model without base or overlays. It leaves jetno unchanged, so a later ChangeJetSkin
// still dresses the plane staged before.
void shopObj::setLoadImg(int value, bool isPlane) {
  shop::Show(container, true);
  Show(gunParent.get(), false);
  if (isPlane) {
    ShowPlane(value);
  } else {
    Show(planeParent.get(), false);
    Show(rocketParent.get(), true);
    shop::ShowOnlyChild(rocketParent.get(), value);
    if (shopmanager* shop = Shop()) shop->TurnOffExtras(epicJetObj.get());
  }
  shop::Show(baseObj, false);
  shop::Show(lockObj, false);
  shop::Show(UnlockObj, false);
  SetImagesAlpha(1);
}

void shopObj::ChangeGun(int gunNo, bool isWinUI) {
  shop::Show(container, true);
  Show(rocketParent.get(), false);
  Show(planeParent.get(), false);
  Show(gunParent.get(), true);
  shop::ShowOnlyChild(gunParent.get(), gunNo);
  if (shopmanager* shop = Shop()) shop->TurnOffExtras(epicJetObj.get());
  // The move and scale apply to the holder's parent and stay in force after the call.
  if (isWinUI && gunParent && gunParent->parent()) {
    sg::Transform* holder = gunParent->parent();
    holder->SetLocalPosition(sg::Vector3(0, kWinGunY, 0));
    holder->SetLocalScale(sg::Vector3(kWinGunScale, kWinGunScale, kWinGunScale));
  }
}

// Shows a rocket and a gun together, unlike the other methods. The container isn't opened here, so
// it must already be active.
void shopObj::SetBonusObj(int rocketNo, int gunNo) {
  Show(planeParent.get(), false);
  Show(rocketParent.get(), true);
  Show(gunParent.get(), true);
  shop::ShowOnlyChild(gunParent.get(), gunNo);
  shop::ShowOnlyChild(rocketParent.get(), rocketNo);
  shop::Show(baseObj, false);
  if (shopmanager* shop = Shop()) shop->TurnOffExtras(epicJetObj.get());
}

// Overlays -----------------------------------------------------------------------------------

void shopObj::SetImagesAlpha(float a) {
  // The colour comes from shopImg, so without it gunshopImg isn't changed either.
  if (!shopImg) return;
  // Both pictures take the plane shop picture's colour with the new alpha.
  sg::Color c = shopImg->color;
  c.a = a;
  shopImg->color = c;
  if (gunshopImg) gunshopImg->color = c;
}

void shopObj::LockMethod() {
  shop::Show(lockObj, true);
  shop::Show(UnlockObj, false);
  SetImagesAlpha(kLockedAlpha);
}

void shopObj::UnlockMethod() {
  shop::Show(lockObj, false);
  shop::Show(UnlockObj, true);
  SetImagesAlpha(1);
}

// Opened again by setObj, setLoadImg and ChangeGun, but not by ChangeJet or SetBonusObj.
void shopObj::CloseContainer() { shop::Show(container, false); }

void shopObj::SetObjForUI() {
  shop::Show(UnlockObj, false);
  shop::Show(lockObj, false);
  shop::Show(baseObj, false);
}

SG_REGISTER_COMPONENT(shopObj)

}  // namespace game

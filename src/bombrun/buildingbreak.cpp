/*
 * Swaps a building for its pieces when the city breaks and settles what becomes of its enemies.
 * Break compares the interface's stars with destroyNo: too few leave the building standing, while
 * enough, with at least one star, release the pieces and remove the enemies. With destroyNo 0 and
 * no stars the pieces appear unreleased and the enemies stay.
 */
#include "bombrun/buildingbreak.h"

#include "defend/enemyscript.h"
#include "finale/end_part.h"
#include "platform/field_traits.h"
#include "platform/rigidbody.h"
#include "platform/world.h"
#include "session/gamemanager.h"
#include "session/ingame_ui.h"

namespace game {

void buildingbreak::Reflect(sg::TypeBuilder<buildingbreak>& r) {
  r.Field("DeactiveObj", &buildingbreak::DeactiveObj);
  r.Field("pieces", &buildingbreak::pieces);
  r.Field("enemy", &buildingbreak::enemy);
  r.Field("destroyNo", &buildingbreak::destroyNo).Range(0, 3);
  r.Field("eP", &buildingbreak::eP);
  r.Method("Break", &buildingbreak::Break);
  r.Method("EnablePieces", &buildingbreak::EnablePieces);
}

void buildingbreak::Start() {
  gM = gamemanager::Instance;
  // One star is no bar: such buildings break even in a run without stars.
  if (destroyNo == 1) destroyNo = 0;
}

int buildingbreak::StarValue() const {
  IngameUI* ui = gM && gM->UI ? gM->UI.get() : IngameUI::Instance.get();
  return ui ? ui->starVal : 0;
}

void buildingbreak::ShowPieces(bool collapse) {
  if (DeactiveObj) DeactiveObj->SetActive(false);
  if (!pieces) return;
  for (int g = 0; g < pieces->childCount(); ++g) {
    sg::Transform* group = pieces->GetChild(g);
    for (int i = 0; i < group->childCount(); ++i) {
      sg::GameObject& piece = group->GetChild(i)->gameObject();
      piece.SetActive(true);
      // Without collapse the bodies keep the kinematic setting they already have.
      if (!collapse) continue;
      if (auto* body = piece.GetComponent<sg::Rigidbody>()) body->isKinematic = false;
    }
  }
}

void buildingbreak::EnablePieces() { ShowPieces(false); }

// With destroyNo 3 and two stars the building stands. Once it has broken, a further call only runs
// SmileEnemies on the enemies still there.
void buildingbreak::Break() {
  const int s = StarValue();
  if (isBroke_ || s < destroyNo) {
    for (auto& e : enemy)
      if (e) e->SmileEnemies();
    return;
  }
  isBroke_ = true;
  ShowPieces(s > 0);
  const sg::Vector3 here = transform().position();
  for (auto& e : enemy) {
    if (!e) continue;
    e->eP = eP;
    if (s == 0) {
      e->SmileEnemies();
      continue;
    }
    e->IsKinematic(false, here);
    world().Destroy(&e->gameObject(), static_cast<float>(world().random().Range(kRemoveMin, kRemoveMax)));
  }
}

SG_REGISTER_COMPONENT(buildingbreak)

}  // namespace game

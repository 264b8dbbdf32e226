/*
 * Lays out a group of bombs, shows the current rocket model on them and pays out the group when
 * the player touches it. SpawnBombs sets the size and position, then AddBombs arranges and
 * re-skins the bombs. The index of the model last shown is shared by the whole group, because a
 * re-skin needs it to know which model to hide.
 */
#include "rocketrun/neutralbombs.h"

#include <algorithm>
#include <cmath>

#include "platform/collider.h"
#include "platform/field_traits.h"
#include "rocketrun/newrocket_contrlr.h"
#include "session/gamemanager.h"

namespace game {

void neutralbombs::Reflect(sg::TypeBuilder<neutralbombs>& r) {
  r.Field("bombList", &neutralbombs::bombList).Required();
  r.Field("anim", &neutralbombs::anim);
  r.Field("animSpeed", &neutralbombs::animSpeed);
  r.Field("radiusX", &neutralbombs::radiusX);
  r.Field("radiusZ", &neutralbombs::radiusZ);
  r.Field("_radiusValue", &neutralbombs::_radiusValue);
  r.Field("gM", &neutralbombs::gM);
  r.Field("rC", &neutralbombs::rC);
  r.Field("bombNo", &neutralbombs::bombNo).Min(0);
  r.Method("AddBombs", &neutralbombs::AddBombs);
}

void neutralbombs::Start() {
  if (anim) anim->speed = animSpeed;
}

void neutralbombs::Awake() {
  if (!gM) gM = gamemanager::Instance;
}

int neutralbombs::CurrentModel() const {
  // The game manager's index wins over the controller's; with neither, the bombs show model 0.
  if (gM) return gM->rocketNoPref;
  return rC ? rC->modelIndex() : 0;
}

void neutralbombs::Reskin(sg::GameObject& bomb, int model) {
  sg::Transform* models = bomb.transform().GetChild(0);
  if (!models) return;
  // Hiding comes before showing: when both indices are equal, the reverse order would leave the
  // bomb with no model.
  if (sg::Transform* old = models->GetChild(currentRocketNo)) old->gameObject().SetActive(false);
  if (sg::Transform* now = models->GetChild(model)) now->gameObject().SetActive(true);
}

void neutralbombs::ResetBomb(int No, bool isSingle) {
  const int model = CurrentModel();
  const int n = static_cast<int>(bombList.size());
  // No is a count for a group but an index for a single bomb: 3 covers bombs 0, 1 and 2 in the
  // first case and only bomb 3 in the second.
  int from = isSingle ? No : 0, to = isSingle ? No + 1 : No;
  for (int i = std::max(from, 0); i < to && i < n; ++i)
    if (bombList[i]) Reskin(*bombList[i], model);
  currentRocketNo = model;
}

void neutralbombs::AddBombs() {
  const int n = static_cast<int>(bombList.size());
  const int model = CurrentModel();
  if (bombNo >= 2) {
    for (int i = 0; i < bombNo && i < n; ++i) {
      sg::GameObject* bomb = bombList[i].get();
      if (!bomb) continue;
      // Spreads the bombs evenly over an ellipse. With 4 bombs, bomb 1 sits at a quarter turn: x
      // is about 0 and z is (2 - _radiusValue) * radiusZ.
      float a = 2.0f * sg::Mathf::PI * static_cast<float>(i) / static_cast<float>(bombNo);
      sg::Vector3 lp = bomb->transform().localPosition();
      bomb->transform().SetLocalPosition({radiusX * _radiusValue * std::cos(a), lp.y,
                                          (2.0f - _radiusValue) * radiusZ * std::sin(a)});
      bomb->SetActive(true);
      Reskin(*bomb, model);
    }
  } else if (bombNo == 1 && n > 0 && bombList[0]) {
    // A lone bomb keeps its designed place but still shows the swarm's model.
    bombList[0]->SetActive(true);
    Reskin(*bombList[0], model);
  }
  // Bombs beyond the group's size stay hidden, so the group shows what it grants.
  for (int i = std::max(bombNo, 0); i < n; ++i)
    if (bombList[i]) bombList[i]->SetActive(false);
  // Updated only after the loop, since Reskin reads the old index for every bomb.
  currentRocketNo = model;
}

void neutralbombs::SpawnBombs(int no, sg::Vector3 Pos, sg::Transform* pare) {
  bombNo = no;
  if (no <= 2) radiusX = radiusZ = kSmallGroupRadius;
  transform().SetPosition(Pos);
  AddBombs();
  transform().SetParent(pare, true);
}

void neutralbombs::OnTriggerEnter(sg::Collider& other) {
  if (!other.CompareTag("Player")) return;
  if (rC) rC->AddRocket(bombNo, transform().position(), false);
  // Switching the group off after the payout keeps it from paying again on the next contact.
  gameObject().SetActive(false);
}

SG_REGISTER_COMPONENT(neutralbombs)

}  // namespace game

/*
 * Sets up, shows and applies one gate. SetMethod stores the operation, the raw operand, the kind
 * and the controller; when the Player collider enters, Apply works out the change and passes it to
 * that controller as a gain or a loss. Gates with the same rP share its isCollected flag, so the
 * first one touched blocks the others until ResetRing clears it. Change and Result are plain
 * arithmetic and touch no object.
 */
#include "rocketrun/rings.h"

#include <algorithm>
#include <cstdint>
#include <string>

#include "platform/collider.h"
#include "platform/field_traits.h"
#include "rocketrun/newrocket_contrlr.h"
#include "rocketrun/rings_parent.h"
#include "rocketrun/saturating.h"

namespace game {

void rings::Reflect(sg::TypeBuilder<rings>& r) {
  r.Field("valueText", &rings::valueText);
  r.Field("VarText", &rings::VarText);
  r.Field("anim", &rings::anim);
  r.Field("Objs", &rings::Objs);
  r.Field("kindIcons", &rings::kindIcons);
  r.Field("rP", &rings::rP).Required();
  r.Field("mathAction", &rings::mathAction);
  r.Field("varVal", &rings::varVal);
  r.Method("ResetRing", &rings::ResetRing);
  r.Method("DeactiveObj", &rings::DeactiveObj);
  r.Validate([](rings& g, sg::Validator& v) {
    if (g.Objs.size() < 3) v.Error("Objs", "a gate needs its three looks (level, loss, count)");
  });
}

int rings::Change(action a, int b, int v) {
  // Widened to 64 bits so that the product cannot overflow before Clamp. Base 10 with X3 gives 30
  // - 10 = 20; base 7 divided by 2 gives 7 - 3 = 4. The result is an amount; the caller decides
  // whether to add or remove it.
  const std::int64_t B = b, V = v;
  switch (a) {
    case action::add:
    case action::sub:
      return v;
    case action::multiply:
      return sat::Clamp(B * V - B);
    case action::divide:
      // Integer division truncates towards zero; a 0 divisor leaves nothing.
      return sat::Clamp(B - (V == 0 ? 0 : B / V));
  }
  return 0;
}

int rings::Result(action a, ringvalues::Func f, int b, int v) {
  int n = Change(a, b, v);
  bool gain = a == action::add || a == action::multiply;
  if (f == ringvalues::Func::Count) {
    // Multiplying by 0 yields -b, which is raised to 0 here, so a count gain cannot shrink the
    // swarm.
    if (gain) return sat::Add(b, std::max(n, 0));
    // Base 5 with sub 9 loses only 4 and leaves 1; base 0 stays 0.
    return b - std::clamp(n, 0, std::max(b - 1, 0));
  }
  return gain ? sat::Add(b, n) : sat::Sub(b, n);
}

void rings::ShowLook(int look) {
  for (std::size_t i = 0; i < Objs.size(); ++i)
    if (Objs[i]) Objs[i]->SetActive(static_cast<int>(i) == look);
}

void rings::SetMethod(int no, int value, int varValue, newrocketContrlr* rC) {
  rocketC = rC;
  rockVal = value;
  varVal = varValue;
  bool count = varValue != 0;
  if (VarText) {
    VarText->text = count ? "ROCKET" : "LEVEL";
    VarText->gameObject().SetActive(true);
  }
  for (std::size_t i = 0; i < kindIcons.size(); ++i)
    if (kindIcons[i]) kindIcons[i]->SetActive(static_cast<int>(i) == (count ? 1 : 0));
  auto show = [&](const char* sign, int look) {
    if (valueText) valueText->text = sign + std::to_string(value);
    ShowLook(look);
    mathAction = no;
  };
  switch (static_cast<action>(no)) {
    case action::add:
      show("+", count ? kCountLook : kLevelLook);
      break;
    case action::sub:
      show("-", kLossLook);
      break;
    case action::multiply:
      show("X", count ? kCountLook : kLevelLook);
      break;
    case action::divide:
      show("/", kLossLook);
      break;
    default:
      // Only the caption shows; taking such a gate changes nothing.
      mathAction = no;
      break;
  }
}

void rings::ResetRing() {
  for (auto& o : Objs)
    if (o) o->SetActive(false);
  for (auto& o : kindIcons)
    if (o) o->SetActive(false);
  if (rP) rP->isCollected = false;
  // SetMethod does not switch the object back on; the row's SetCount does.
  gameObject().SetActive(false);
}

void rings::OnTriggerEnter(sg::Collider& other) {
  if (!other.CompareTag("Player")) return;
  if (!rP || rP->isCollected) return;
  // Set before Apply, so a second gate of the row touched afterwards returns early.
  rP->isCollected = true;
  Apply();
  if (anim) anim->SetEnabled(true);
  Invoke("DeactiveObj", 1.0f);
}

void rings::DeactiveObj() {
  if (anim) anim->SetEnabled(false);
}

void rings::Apply() {
  newrocketContrlr* rc = rocketC.get();
  if (!rc) return;
  const bool count = varVal != 0;
  const action a = static_cast<action>(mathAction);
  if (a != action::add && a != action::sub && a != action::multiply && a != action::divide) return;
  // The base is read now, when the gate is taken, not when the row was placed.
  const int b = count ? rc->spawnCount : rc->currentLevel;
  const int n = Change(a, b, rockVal);
  // From here value() gives the change instead of the operand, so SetMethod must store a fresh
  // operand before the gate is used again.
  rockVal = n;
  P = transform().position();
  const bool gain = a == action::add || a == action::multiply;
  if (count) {
    if (gain) rc->AddRocket(n, P, false);
    else rc->RemoveRocket(n, P);
  } else {
    if (gain) rc->AddLevels(n, P, false);
    else rc->ReduceLevels(n, P);
  }
}

SG_REGISTER_COMPONENT(rings)

}  // namespace game

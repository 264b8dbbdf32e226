/*
 * Changes a swarm's rocket count or level when its player collider enters a gate. Configure stores
 * the operand, operation, target and swarm and sets the matching look. OnTriggerEnter then claims
 * the row through the shared row->gateTaken flag and calls Apply, which gets the size of the
 * change from Change and hands it to the swarm controller. ResetGate clears that flag and hides
 * the gate, so Configure has to set the look again before the next use.
 */
#include "rocketrun/ring_gate.h"

#include <algorithm>
#include <cstdint>
#include <string>

#include "platform/collider.h"
#include "platform/field_traits.h"
#include "rocketrun/swarm_controller.h"
#include "rocketrun/course_row.h"
#include "rocketrun/saturating.h"

namespace game {

void RingGate::Reflect(sg::TypeBuilder<RingGate>& r) {
  r.Field("valueText", &RingGate::valueText);
  r.Field("kindText", &RingGate::kindText);
  r.Field("animator", &RingGate::animator);
  r.Field("looks", &RingGate::looks);
  r.Field("kindIcons", &RingGate::kindIcons);
  r.Field("row", &RingGate::row).Required();
  r.Field("operation", &RingGate::operation);
  r.Field("target", &RingGate::target);
  r.Method("ResetGate", &RingGate::ResetGate);
  // OnTriggerEnter invokes this method by name, so the name here and the one there must agree.
  r.Method("StopAnimator", &RingGate::StopAnimator);
  r.Validate([](RingGate& g, sg::Validator& v) {
    if (g.looks.size() < 3) v.Error("looks", "a gate needs its three looks (level, loss, count)");
  });
}

// With a base of 10, multiplying by 3 gives a change of 20, and dividing by 3 gives 10 - 3 = 7,
// which leaves 3. Losses come back as positive amounts to take away.
int RingGate::Change(Operation a, int b, int v) {
  // The product of two 32-bit values fits in 64 bits, so nothing overflows before the clamp.
  const std::int64_t B = b, V = v;
  switch (a) {
    case Operation::Add:
    case Operation::Subtract:
      return v;
    case Operation::Multiply:
      return sat::Clamp(B * V - B);
    case Operation::Divide:
      // Integer division truncates towards zero; a 0 divisor leaves nothing.
      return sat::Clamp(B - (V == 0 ? 0 : B / V));
  }
  return 0;
}

// A count of 10 with subtract 15 loses at most 9 and leaves 1, while a level of 10 goes to -5,
// since levels have no floor here.
int RingGate::Result(Operation a, SlotDesign::Target f, int b, int v) {
  int n = Change(a, b, v);
  bool gain = a == Operation::Add || a == Operation::Multiply;
  if (f == SlotDesign::Target::Count) {
    // Multiplying by 0 gives a negative change; for a count it is raised to 0, so the count stays
    // as it was.
    if (gain) return sat::Add(b, std::max(n, 0));
    return b - std::clamp(n, 0, std::max(b - 1, 0));
  }
  return gain ? sat::Add(b, n) : sat::Sub(b, n);
}

// An index that matches no entry switches all the looks off.
void RingGate::ShowLook(int look) {
  for (std::size_t i = 0; i < looks.size(); ++i)
    if (looks[i]) looks[i]->SetActive(static_cast<int>(i) == look);
}

void RingGate::Configure(int gateOperation, int value, int gateTarget, SwarmController* swarmController) {
  swarm = swarmController;
  value_ = value;
  target = gateTarget;
  bool count = gateTarget != 0;
  if (kindText) {
    kindText->text = count ? "ROCKET" : "LEVEL";
    kindText->gameObject().SetActive(true);
  }
  for (std::size_t i = 0; i < kindIcons.size(); ++i)
    if (kindIcons[i]) kindIcons[i]->SetActive(static_cast<int>(i) == (count ? 1 : 0));
  // Writes the operand in the caption, not the resulting change, because the base is unknown until
  // the gate is taken.
  auto show = [&](const char* sign, int look) {
    if (valueText) valueText->text = sign + std::to_string(value);
    ShowLook(look);
    operation = gateOperation;
  };
  switch (static_cast<Operation>(gateOperation)) {
    case Operation::Add:
      show("+", count ? kCountLook : kLevelLook);
      break;
    case Operation::Subtract:
      show("-", kLossLook);
      break;
    case Operation::Multiply:
      show("X", count ? kCountLook : kLevelLook);
      break;
    case Operation::Divide:
      show("/", kLossLook);
      break;
    default:
      // Only the caption shows; taking such a gate changes nothing.
      operation = gateOperation;
      break;
  }
}

void RingGate::ResetGate() {
  for (auto& o : looks)
    if (o) o->SetActive(false);
  for (auto& o : kindIcons)
    if (o) o->SetActive(false);
  if (row) row->gateTaken = false;
  gameObject().SetActive(false);
}

void RingGate::OnTriggerEnter(sg::Collider& other) {
  if (!other.CompareTag("Player")) return;
  // A gate without a row is never taken, as there is no flag to claim.
  if (!row || row->gateTaken) return;
  // Claimed before the change is applied, so a second gate of the same row, or another collider of
  // the swarm, finds it taken.
  row->gateTaken = true;
  Apply();
  if (animator) animator->SetEnabled(true);
  Invoke("StopAnimator", 1.0f);
}

void RingGate::StopAnimator() {
  if (animator) animator->SetEnabled(false);
}

void RingGate::Apply() {
  SwarmController* controller = swarm.get();
  if (!controller) return;
  const bool count = target != 0;
  const Operation a = static_cast<Operation>(operation);
  // An unknown operation stops here, before value_ and takenAt_ are touched, although the row
  // already counts as taken.
  if (a != Operation::Add && a != Operation::Subtract && a != Operation::Multiply && a != Operation::Divide) return;
  // The base is read now, when the gate is taken, not when the row was placed.
  const int b = count ? controller->rocketCount : controller->rocketLevel;
  const int n = Change(a, b, value_);
  // From here value() gives the change made and no longer the operand: a gate of x3 taken at 10
  // rockets reports 20. Configure must store a new operand before the gate is used again.
  value_ = n;
  takenAt_ = transform().position();
  const bool gain = a == Operation::Add || a == Operation::Multiply;
  if (count) {
    if (gain) controller->AddRockets(n, takenAt_, false);
    else controller->RemoveRockets(n, takenAt_);
  } else {
    if (gain) controller->AddLevels(n, takenAt_, false);
    else controller->RemoveLevels(n, takenAt_);
  }
}

SG_REGISTER_COMPONENT(RingGate)

}  // namespace game

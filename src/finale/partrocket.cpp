#include "finale/partrocket.h"

#include <algorithm>

#include "finale/explosion_parent.h"
#include "finale/parts_destroyer.h"
#include "platform/field_traits.h"
#include "platform/world.h"
#include "session/gamemanager.h"

namespace game {

void partrocket::Reflect(sg::TypeBuilder<partrocket>& r) {
  r.Field("moveSpeed", &partrocket::moveSpeed).Min(0);
  r.Field("eP", &partrocket::eP);
  r.Field("gM", &partrocket::gM);
}

void partrocket::MoveRocket(const std::vector<sg::Vector3>& movep, sg::Transform* obj, partsDestroyer* PartD) {
  pD = PartD;
  moveCount_ = 0;
  movePoints.assign(movep.begin(), movep.end());
  if (movePoints.empty()) movePoints.push_back(transform().position());
  transform().SetPositionAndRotation(movePoints[0], sg::Quaternion::identity());
  if (obj) {
    if (isFirst) {
      // A reused missile keeps the body of its first flight; the new rocket just leaves.
      obj->gameObject().SetActive(false);
    } else {
      isFirst = true;
      obj->SetParent(&transform(), true);
    }
  }
  currentTarget_ = movePoints[0];
  canmove = true;
  transform().SetParent(nullptr, true);
}

void partrocket::Update() {
  if (!canmove) return;
  const int last = static_cast<int>(movePoints.size()) - 1;
  if (moveCount_ > last) {
    Impact();
    return;
  }
  sg::Transform& t = transform();
  const float dt = world().time().deltaTime;
  t.SetPosition(sg::Vector3::MoveTowards(t.position(), currentTarget_, moveSpeed * dt));
  distance = sg::Vector3::Distance(t.position(), currentTarget_);
  if (moveCount_ == last) {
    if (distance < kArriveLast) ++moveCount_;
  } else if (distance < kArrivePoint) {
    ++moveCount_;
    currentTarget_ = movePoints[moveCount_];
  }
  // Turning over a tenth of a second: each frame closes that share of the remaining turn.
  sg::Vector3 to = currentTarget_ - t.position();
  if (to.sqrMagnitude() > 1e-8f) {
    sg::Quaternion aim = sg::Quaternion::LookRotation(to.normalized(), sg::Vector3::up());
    float share = kTurnSeconds > 0 ? std::min(1.0f, dt / kTurnSeconds) : 1.0f;
    t.SetRotation(sg::Quaternion::Slerp(t.rotation(), aim, share));
  }
}

void partrocket::Impact() {
  canmove = false;
  sg::Vector3 at = transform().position();
  if (pD) pD->DestroyParts(at, isLast, idestroy);
  // Pooled missiles need no link of their own to the session: there is one per scene.
  gamemanager* gm = gM ? gM.get() : gamemanager::Instance.get();
  if (eP) eP->PlayFx(at, gm ? gm->rocketNoPref : 0, true);
  gameObject().SetActive(false);
}

SG_REGISTER_COMPONENT(partrocket)

}  // namespace game

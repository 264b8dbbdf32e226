/*
 * Takes the air strike through four one-way flags: offered, sent, over and ended. Update makes the
 * offer once the end sequence is entered, moves the carrier while the strike flies, and afterwards
 * waits for the finale before it ends the level. Fly works out the position along the path and
 * hands it to the carrier through FlyTo. The level is ended either by Finish or by a later Update,
 * and ended_ keeps that to one call.
 */
#include "bombrun/air_strike.h"

#include "bombrun/bomb_carrier.h"
#include "finale/end_sequence.h"
#include "finale/finale_missile.h"
#include "platform/field_traits.h"
#include "platform/game_object.h"
#include "platform/ui_widgets.h"
#include "platform/vecmath.h"
#include "platform/world.h"
#include "session/level_session.h"
#include "session/level_interface.h"

namespace game {

void AirStrike::Reflect(sg::TypeBuilder<AirStrike>& r) {
  r.Field("carrier", &AirStrike::carrier).Required();
  r.Field("flightPath", &AirStrike::flightPath);
  r.Field("flySpeed", &AirStrike::flySpeed).Min(0.1f);
  r.Field("offerDelay", &AirStrike::offerDelay).Min(0);
  r.Field("endSequence", &AirStrike::endSequence);
  r.Field("session", &AirStrike::session);
  r.Field("interface", &AirStrike::interface);
  r.Method("Offer", &AirStrike::Offer);
  r.Method("StartAirStrike", &AirStrike::StartAirStrike);
  // Two points are the least that make a flight: the first only places the carrier, and flying
  // starts towards index 1.
  r.Validate([](AirStrike& a, sg::Validator& v) {
    if (a.flightPath.size() < 2) v.Error("flightPath", "the carrier needs a start and at least one point to fly to");
    for (auto& p : a.flightPath)
      if (!p) v.Error("flightPath", "every point of the flight path must be set");
    if (a.carrier && !a.carrier->airStrikeMode)
      v.Error("carrier", "the carrier of an air strike must be in air-strike mode (airStrikeMode)");
  });
}

LevelSession* AirStrike::Session() {
  if (!session) session = LevelSession::Instance;
  return session.get();
}

LevelInterface* AirStrike::Interface() {
  // The session's own interface goes before the shared instance. The result may still be null, so
  // callers test it.
  if (!interface) {
    LevelSession* session = Session();
    interface = session && session->interface ? session->interface : LevelInterface::Instance;
  }
  return interface.get();
}

void AirStrike::Update() {
  if (!offered_ && endSequence && endSequence->entered()) Offer();
  // Once the strike is sent, the withdrawal of the panel below is no longer reached.
  if (sent_) {
    if (!over_) Fly(world().time().deltaTime);
    else if (!ended_ && !FinaleBusy()) EndLevel();
    return;
  }
  // A level the finale has decided takes no air strike any more.
  LevelInterface* ui = Interface();
  if (offered_ && ui && ui->isEnd() && ui->airStrikePanel && ui->airStrikePanel->activeSelf())
    ui->airStrikePanel->SetActive(false);
}

void AirStrike::Offer() {
  if (offered_) return;
  // Set even when no interface can show the panel or an outcome is already up, so the offer is not
  // tried again later.
  offered_ = true;
  LevelInterface* ui = Interface();
  if (ui && !ui->isEnd()) ui->CallAirStrike(offerDelay);
}

void AirStrike::StartAirStrike() {
  if (sent_ || !carrier || flightPath.empty() || !flightPath[0]) return;
  sent_ = true;
  // A strike sent without an offer must not bring the panel up afterwards.
  offered_ = true;
  LockButtons();
  BombCarrier& carrier = *this->carrier;
  // Placed on the first point before it is activated, so the carrier does not appear at its old
  // place.
  carrier.FlyTo(flightPath[0]->position());
  carrier.gameObject().SetActive(true);
  nextPoint_ = 1;
}

// A sent air strike is not sent again: the panel stays until the strike is over.
void AirStrike::LockButtons() {
  LevelInterface* ui = Interface();
  if (!ui || !ui->airStrikePanel) return;
  for (sg::Button* b : ui->airStrikePanel->GetComponentsInChildren<sg::Button>(true)) b->interactable = false;
}

void AirStrike::Fly(float dt) {
  BombCarrier* carrier = this->carrier.get();
  // A carrier that is gone counts as a finished flight; otherwise over_ would never be set and the
  // strike would wait for ever.
  if (!carrier) return Finish();
  sg::Vector3 at = carrier->transform().position();
  // The whole step of this frame, across as many points as it reaches.
  float step = flySpeed * dt;
  // With flySpeed 40 and a frame of 0.05 s the step is 2: a point 0.5 away is reached and the
  // remaining 1.5 goes towards the next one. The speed along the path therefore stays even at
  // corners. An empty point is passed over without using up any of the step.
  while (nextPoint_ < flightPath.size()) {
    sg::Transform* point = flightPath[nextPoint_].get();
    if (!point) {
      ++nextPoint_;
      continue;
    }
    const sg::Vector3 to = point->position();
    const float d = sg::Vector3::Distance(at, to);
    if (d > step) {
      at = sg::Vector3::MoveTowards(at, to, step);
      break;
    }
    at = to;
    step -= d;
    ++nextPoint_;
  }
  carrier->FlyTo(at);
  if (nextPoint_ >= flightPath.size()) Finish();
}

bool AirStrike::FinaleBusy() const {
  // An end sequence that is missing or not yet entered holds nothing up.
  if (!endSequence || !endSequence->entered()) return false;
  if (!endSequence->gameOver()) return true;
  for (auto& m : endSequence->missiles)
    if (m && m->flying) return true;
  return false;
}

void AirStrike::Finish() {
  over_ = true;
  // The carrier has flown off.
  if (carrier) carrier->gameObject().SetActive(false);
  if (!FinaleBusy()) EndLevel();
}

void AirStrike::EndLevel() {
  // Set before the session is looked up, so a missing session is not asked again every frame.
  ended_ = true;
  if (LevelSession* session = Session()) session->AirStrikeWin();
}

SG_REGISTER_COMPONENT(AirStrike)

}  // namespace game

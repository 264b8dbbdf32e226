#include "bombrun/air_strike.h"

#include "bombrun/bomb_controller.h"
#include "finale/end_part.h"
#include "finale/partrocket.h"
#include "platform/field_traits.h"
#include "platform/game_object.h"
#include "platform/ui_widgets.h"
#include "platform/vecmath.h"
#include "platform/world.h"
#include "session/gamemanager.h"
#include "session/ingame_ui.h"

namespace game {

void airStrike::Reflect(sg::TypeBuilder<airStrike>& r) {
  r.Field("bC", &airStrike::bC).Required();
  r.Field("flightPath", &airStrike::flightPath);
  r.Field("flySpeed", &airStrike::flySpeed).Min(0.1f);
  r.Field("callDelay", &airStrike::callDelay).Min(0);
  r.Field("eP", &airStrike::eP);
  r.Field("gM", &airStrike::gM);
  r.Field("UI", &airStrike::UI);
  r.Method("Offer", &airStrike::Offer);
  r.Method("StartAirStrike", &airStrike::StartAirStrike);
  r.Validate([](airStrike& a, sg::Validator& v) {
    if (a.flightPath.size() < 2) v.Error("flightPath", "the carrier needs a start and at least one point to fly to");
    for (auto& p : a.flightPath)
      if (!p) v.Error("flightPath", "every point of the flight path must be set");
    if (a.bC && !a.bC->isAirstrike) v.Error("bC", "the carrier of an air strike must be in air-strike mode (isAirstrike)");
  });
}

gamemanager* airStrike::Session() {
  if (!gM) gM = gamemanager::Instance;
  return gM.get();
}

IngameUI* airStrike::Ui() {
  if (!UI) {
    gamemanager* session = Session();
    UI = session && session->UI ? session->UI : IngameUI::Instance;
  }
  return UI.get();
}

void airStrike::Update() {
  if (!offered_ && eP && eP->entered()) Offer();
  if (sent_) {
    if (!over_) Fly(world().time().deltaTime);
    else if (!ended_ && !FinaleBusy()) EndLevel();
    return;
  }
  // A level the finale has decided takes no air strike any more.
  IngameUI* ui = Ui();
  if (offered_ && ui && ui->isEnd() && ui->airStrikePanel && ui->airStrikePanel->activeSelf())
    ui->airStrikePanel->SetActive(false);
}

void airStrike::Offer() {
  if (offered_) return;
  offered_ = true;
  IngameUI* ui = Ui();
  if (ui && !ui->isEnd()) ui->CallAirStrike(callDelay);
}

void airStrike::StartAirStrike() {
  if (sent_ || !bC || flightPath.empty() || !flightPath[0]) return;
  sent_ = true;
  offered_ = true;
  LockButtons();
  bombController& carrier = *bC;
  carrier.FlyTo(flightPath[0]->position());
  carrier.gameObject().SetActive(true);
  next_ = 1;
}

// A sent air strike is not sent again: the panel stays until the strike is over.
void airStrike::LockButtons() {
  IngameUI* ui = Ui();
  if (!ui || !ui->airStrikePanel) return;
  for (sg::Button* b : ui->airStrikePanel->GetComponentsInChildren<sg::Button>(true)) b->interactable = false;
}

void airStrike::Fly(float dt) {
  bombController* carrier = bC.get();
  if (!carrier) return Finish();
  sg::Vector3 at = carrier->transform().position();
  // The whole step of this frame, across as many points as it reaches.
  float step = flySpeed * dt;
  while (next_ < flightPath.size()) {
    sg::Transform* point = flightPath[next_].get();
    if (!point) {
      ++next_;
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
    ++next_;
  }
  carrier->FlyTo(at);
  if (next_ >= flightPath.size()) Finish();
}

bool airStrike::FinaleBusy() const {
  if (!eP || !eP->entered()) return false;
  if (!eP->gameOver()) return true;
  for (auto& m : eP->pRocket)
    if (m && m->canmove) return true;
  return false;
}

void airStrike::Finish() {
  over_ = true;
  // The carrier has flown off.
  if (bC) bC->gameObject().SetActive(false);
  if (!FinaleBusy()) EndLevel();
}

void airStrike::EndLevel() {
  ended_ = true;
  if (gamemanager* session = Session()) session->AirstrikeWin();
}

SG_REGISTER_COMPONENT(airStrike)

}  // namespace game

/*
 * Turns the state of the bomb carrier into stars and into a win or a loss. Start counts the bombs
 * and hooks RestateStars to the carrier, so that cluster changes are restated as they are
 * reported; Update polls the carrier's flags until Decide has run.
 */
#include "bombrun/bomb_run_end.h"

#include "bombrun/bomb_carrier.h"
#include "platform/field_traits.h"
#include "platform/tween.h"
#include "platform/ui_widgets.h"
#include "platform/world.h"
#include "session/level_session.h"
#include "session/level_interface.h"

namespace game {

void BombRunEnd::Reflect(sg::TypeBuilder<BombRunEnd>& r) {
  r.Field("carrier", &BombRunEnd::carrier).Required();
  r.Field("interface", &BombRunEnd::interface);
  r.Field("session", &BombRunEnd::session);
  r.Field("endDelay", &BombRunEnd::endDelay).Min(0);
}

LevelInterface* BombRunEnd::Interface() const { return interface ? interface.get() : LevelInterface::Instance.get(); }

int BombRunEnd::StarsFor(int kept, int start) {
  return LevelInterface::StarsFor(static_cast<float>(kept), static_cast<float>(start));
}

void BombRunEnd::Start() {
  if (!session) session = LevelSession::Instance;
  if (!carrier) return;
  // The starting count is the base of the stars, so the cluster has to be filled before this runs.
  startBombs_ = carrier->clusterSize();
  // No course sets a power target here; the starting cluster is the bomb run's.
  if (session && !(session->winPower > 0)) session->winPower = static_cast<float>(startBombs_);
  sg::Ref<BombRunEnd> self(this);
  carrier->onBombsChanged = [self] {
    if (self) self->RestateStars();
  };
  RestateStars();
}

void BombRunEnd::OnDestroy() {
  if (carrier) carrier->onBombsChanged = nullptr;
}

void BombRunEnd::RestateStars() {
  LevelInterface* ui = Interface();
  if (!ui || !carrier) return;
  const int kept = carrier->clusterSize();
  ui->stars = StarsFor(kept, startBombs_);
  // The interface has just shown the swarm's power, which a bomb run does not have.
  if (sg::Image* fill = ui->levelFill.get()) {
    // A fill tween still running would overwrite the value set next, for example 0.75 for 3 bombs
    // kept of 4.
    sg::Tweens::Of(world()).KillTarget(*fill);
    fill->SetFillAmount(startBombs_ > 0 ? static_cast<float>(kept) / static_cast<float>(startBombs_) : 0.0f);
  }
  for (std::size_t i = 0; i < ui->starAnimators.size(); ++i)
    if (ui->starAnimators[i]) ui->starAnimators[i]->SetBool("on", static_cast<int>(i) < ui->stars);
}

void BombRunEnd::Update() {
  if (decided_ || !carrier) return;
  // The city is tested first: once it has reacted, at least one star wins. Ground contact alone
  // loses, but not while the city is still breaking.
  if (carrier->cityReacted()) Decide(Interface() && Interface()->stars > 0);
  else if (carrier->groundReached() && !carrier->cityBreaking) Decide(false);
}

void BombRunEnd::Decide(bool win) {
  // Set before the interface is looked up, so the run is decided once even without one.
  decided_ = true;
  if (session) session->canStart = false;
  LevelInterface* ui = Interface();
  if (!ui) return;
  if (win) ui->Win(endDelay);
  else ui->Fail(endDelay);
}

SG_REGISTER_COMPONENT(BombRunEnd)

}  // namespace game

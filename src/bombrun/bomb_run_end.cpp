/*
 * Keeps the stars of a bomb run up to date and decides how it ends. Start records the cluster's
 * size and hooks RestateStars to the carrier's onBombsChanged, so the stars follow the bombs lost
 * or gained. Update then polls the carrier until Decide closes the run, which happens once.
 */
#include "bombrun/bomb_run_end.h"

#include "bombrun/bomb_controller.h"
#include "platform/field_traits.h"
#include "platform/tween.h"
#include "platform/ui_widgets.h"
#include "platform/world.h"
#include "session/gamemanager.h"
#include "session/ingame_ui.h"

namespace game {

void bombRunEnd::Reflect(sg::TypeBuilder<bombRunEnd>& r) {
  r.Field("bC", &bombRunEnd::bC).Required();
  r.Field("UI", &bombRunEnd::UI);
  r.Field("gM", &bombRunEnd::gM);
  r.Field("endDelay", &bombRunEnd::endDelay).Min(0);
}

IngameUI* bombRunEnd::Ui() const { return UI ? UI.get() : IngameUI::Instance.get(); }

int bombRunEnd::StarsFor(int kept, int start) {
  return IngameUI::StarsFor(static_cast<float>(kept), static_cast<float>(start));
}

void bombRunEnd::Start() {
  if (!gM) gM = gamemanager::Instance;
  if (!bC) return;
  startBombs_ = bC->clusterSize();
  // No course sets a power target here; the starting cluster is the bomb run's.
  if (gM && !(gM->WinPowerNo > 0)) gM->WinPowerNo = static_cast<float>(startBombs_);
  // The carrier holds this callback, so it tests a Ref instead of relying on a bare this.
  sg::Ref<bombRunEnd> self(this);
  bC->onBombsChanged = [self] {
    if (self) self->RestateStars();
  };
  RestateStars();
}

void bombRunEnd::OnDestroy() {
  if (bC) bC->onBombsChanged = nullptr;
}

void bombRunEnd::RestateStars() {
  IngameUI* ui = Ui();
  if (!ui || !bC) return;
  const int kept = bC->clusterSize();
  ui->starVal = StarsFor(kept, startBombs_);
  // The interface has just shown the swarm's power, which a bomb run does not have.
  if (sg::Image* fill = ui->LevelFiller.get()) {
    // A tween still running on the bar would overwrite the amount set next; 7 bombs of 10 fill it
    // to 0.7.
    sg::Tweens::Of(world()).KillTarget(*fill);
    fill->SetFillAmount(startBombs_ > 0 ? static_cast<float>(kept) / static_cast<float>(startBombs_) : 0.0f);
  }
  for (std::size_t i = 0; i < ui->StarAnim.size(); ++i)
    if (ui->StarAnim[i]) ui->StarAnim[i]->SetBool("on", static_cast<int>(i) < ui->starVal);
}

void bombRunEnd::Update() {
  if (decided_ || !bC) return;
  // A break under way is waited for: bombs on the ground fail the run only while BuildBreak is
  // unset.
  if (bC->cityReacted()) Decide(Ui() && Ui()->starVal > 0);
  else if (bC->groundReached() && !bC->BuildBreak) Decide(false);
}

void bombRunEnd::Decide(bool win) {
  decided_ = true;
  if (gM) gM->canStart = false;
  IngameUI* ui = Ui();
  if (!ui) return;
  if (win) ui->Win(endDelay);
  else ui->Fail(endDelay);
}

SG_REGISTER_COMPONENT(bombRunEnd)

}  // namespace game

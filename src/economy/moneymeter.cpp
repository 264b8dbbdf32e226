#include "economy/moneymeter.h"

#include <cmath>

#include <fmt/format.h>

#include "economy/economy_manager.h"
#include "economy/particle_control_script.h"
#include "economy/shop_payouts.h"
#include "platform/camera.h"
#include "platform/field_traits.h"
#include "platform/log.h"
#include "platform/ui_widgets.h"
#include "platform/world.h"
#include "services/admanager.h"
#include "services/audio_manager.h"
#include "session/ingame_ui.h"

namespace game {

void moneymeter::Reflect(sg::TypeBuilder<moneymeter>& r) {
  r.Field("eM", &moneymeter::eM);
  r.Field("sM", &moneymeter::sM);
  r.Field("multiplier", &moneymeter::multiplier).Required();
  r.Field("multiplayRewardtext", &moneymeter::multiplayRewardtext);
  r.Field("Anim", &moneymeter::Anim);
  r.Field("ButtonAnim", &moneymeter::ButtonAnim);
  r.Field("reward", &moneymeter::reward);
  r.Field("multiVal", &moneymeter::multiVal);
  r.Field("dummYReward", &moneymeter::dummYReward);
  r.Method("SetReward", &moneymeter::SetReward);
  r.Method("RVExtraMoney", &moneymeter::RVExtraMoney);
  r.Method("GrantMultiplyRv", &moneymeter::GrantMultiplyRv);
}

// The win panel shows the meter once the level's reward is final.
void moneymeter::Awake() {
  if (eM) reward = static_cast<float>(eM->CurrentReward);
  world().time().timeScale = 1;
}

void moneymeter::SetReward(int Val) {
  if (Val < 0 || Val >= static_cast<int>(multiplier.size())) {
    sg::log::Warn("{}: the meter has no zone {}", gameObject().path(), Val);
    return;
  }
  multiVal = multiplier[Val];
  dummYReward = std::trunc(multiplier[Val] * reward);
  if (sg::Text* t = multiplayRewardtext.get()) t->SetText(fmt::format("+{}", static_cast<long long>(dummYReward)));
}

void moneymeter::RVExtraMoney() {
  if (granted_) return;
  // The needle stays in the zone it last reported.
  if (sg::Animator* a = Anim.get()) {
    a->speed = 0;
    a->SetEnabled(false);
  }
  admanager* ads = admanager::Instance.get();
  if (!ads) return;
  sg::Ref<moneymeter> self(this);
  ads->OnRewardButtonClicked("Mutiplier_Money", [self](bool ok) {
    if (self) self->GrantMultiplyRv(ok);
  });
}

void moneymeter::GrantMultiplyRv(bool isSuccess) {
  if (!isSuccess || granted_ || !eM) return;
  granted_ = true;
  if (sg::Animator* b = ButtonAnim.get()) b->SetEnabled(false);
  // The multiplied reward and the plain one are alternatives: once this is paid the panel's
  // buttons are done (the next level follows by itself).
  if (sg::Transform* panel = transform().parent())
    for (sg::Button* b : panel->gameObject().GetComponentsInChildren<sg::Button>(true)) b->interactable = false;
  PayoutFlight payout = PayoutFlightOf(sM.get());
  if (payout.flight) payout.flight->coinsCount = kMultiplyCoins;
  const float value = eM->AddReward(multiVal);
  // Credited at the grant, exactly what the meter showed; the flight only shows it arriving.
  if (IngameUI* ui = IngameUI::Instance.get()) ui->AddCash(value);
  const sg::Screen& screen = sg::Screen::Of(world());
  if (payout)
    payout.flight->PlayControlledParticles(static_cast<float>(screen.width / 2), static_cast<float>(screen.height / 2), 0,
                                           sg::Ref<sg::Transform>(payout.counter), value, false);
  if (AudioManager* am = AudioManager::instance.get()) am->Play("cash");
}

SG_REGISTER_COMPONENT(moneymeter)

}  // namespace game

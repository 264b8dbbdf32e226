/*
 * Lets the player multiply the level's reward by the zone a needle stops in, in return for a
 * rewarded ad. SetReward keeps the current zone's multiplier and shows the resulting sum;
 * OfferMultiplyAd freezes the needle and requests the ad; GrantMultiplyAd pays on success.
 * granted_ ties the last two together: once the reward is paid, further offers and late ad answers
 * do nothing.
 */
#include "economy/reward_multiplier_meter.h"

#include <cmath>

#include <fmt/format.h>

#include "economy/economy_manager.h"
#include "economy/coin_flight.h"
#include "economy/shop_payouts.h"
#include "platform/camera.h"
#include "platform/field_traits.h"
#include "platform/log.h"
#include "platform/ui_widgets.h"
#include "platform/world.h"
#include "services/ad_manager.h"
#include "services/audio_manager.h"
#include "session/level_interface.h"

namespace game {

void RewardMultiplierMeter::Reflect(sg::TypeBuilder<RewardMultiplierMeter>& r) {
  r.Field("economy", &RewardMultiplierMeter::economy);
  r.Field("payouts", &RewardMultiplierMeter::payouts);
  r.Field("multipliers", &RewardMultiplierMeter::multipliers).Required();
  r.Field("rewardText", &RewardMultiplierMeter::rewardText);
  r.Field("needleAnimator", &RewardMultiplierMeter::needleAnimator);
  r.Field("buttonAnimator", &RewardMultiplierMeter::buttonAnimator);
  r.Field("reward", &RewardMultiplierMeter::reward);
  r.Field("currentMultiplier", &RewardMultiplierMeter::currentMultiplier);
  r.Field("shownReward", &RewardMultiplierMeter::shownReward);
  r.Method("SetReward", &RewardMultiplierMeter::SetReward);
  r.Method("OfferMultiplyAd", &RewardMultiplierMeter::OfferMultiplyAd);
  r.Method("GrantMultiplyAd", &RewardMultiplierMeter::GrantMultiplyAd);
}

// The win panel shows the meter once the level's reward is final.
void RewardMultiplierMeter::Awake() {
  // The reward is copied once, so the economy's value must be final before this object wakes;
  // later changes do not reach the meter.
  if (economy) reward = static_cast<float>(economy->currentReward);
  // A scale of 1 is normal speed, which ends any slow motion or pause still in force from the
  // level.
  world().time().timeScale = 1;
}

void RewardMultiplierMeter::SetReward(int zone) {
  // A zone without a multiplier is logged and ignored, so the last valid multiplier and text
  // remain in use.
  if (zone < 0 || zone >= static_cast<int>(multipliers.size())) {
    sg::log::Warn("{}: the meter has no zone {}", gameObject().path(), zone);
    return;
  }
  currentMultiplier = multipliers[zone];
  // Fractions are cut, not rounded: a reward of 25 at 1.5 gives 37.5 and shows as +37.
  shownReward = std::trunc(multipliers[zone] * reward);
  if (sg::Text* t = rewardText.get()) t->SetText(fmt::format("+{}", static_cast<long long>(shownReward)));
}

void RewardMultiplierMeter::OfferMultiplyAd() {
  if (granted_) return;
  // The needle stays in the zone it last reported.
  if (sg::Animator* a = needleAnimator.get()) {
    // Stopped before the ad is requested, so that the multiplier paid later is the one the player
    // saw when pressing.
    a->speed = 0;
    a->SetEnabled(false);
  }
  AdManager* ads = AdManager::Instance.get();
  if (!ads) return;
  sg::Ref<RewardMultiplierMeter> self(this);
  ads->ShowRewarded("Mutiplier_Money", [self](bool ok) {
    if (self) self->GrantMultiplyAd(ok);
  });
}

void RewardMultiplierMeter::GrantMultiplyAd(bool isSuccess) {
  // granted_ is tested again because two ads can be requested before either answers; only the
  // first success pays.
  if (!isSuccess || granted_ || !economy) return;
  granted_ = true;
  if (sg::Animator* b = buttonAnimator.get()) b->SetEnabled(false);
  // The multiplied reward and the plain one are alternatives: once this is paid the panel's
  // buttons are done (the next level follows by itself).
  if (sg::Transform* panel = transform().parent())
    for (sg::Button* b : panel->gameObject().GetComponentsInChildren<sg::Button>(true)) b->interactable = false;
  PayoutFlight payout = PayoutFlightOf(payouts.get());
  // The coin count has to be set before Fly starts the flight below.
  if (payout.flight) payout.flight->coinCount = kMultiplyCoins;
  const float value = economy->MultiplyReward(currentMultiplier);
  // Credited at the grant, exactly what the meter showed; the flight only shows it arriving.
  if (LevelInterface* ui = LevelInterface::Instance.get()) ui->AddCash(value);
  // The coins start from the middle of the screen: 960, 540 on a 1920 by 1080 display.
  const sg::Screen& screen = sg::Screen::Of(world());
  if (payout)
    payout.flight->Fly(static_cast<float>(screen.width / 2), static_cast<float>(screen.height / 2), 0,
                                           sg::Ref<sg::Transform>(payout.counter), value, false);
  if (AudioManager* audio = AudioManager::instance.get()) audio->Play("cash");
}

SG_REGISTER_COMPONENT(RewardMultiplierMeter)

}  // namespace game

/*
 * Shows a payout as a burst of coins flying to a counter, while the displayed cash lags behind the
 * credited cash. The full amount is held back from the display when a flight is requested, and
 * each coin that arrives releases its share. Flights run one after another as coroutines, sharing
 * the particle system and the held-back sum. Whatever a flight has not released by its end, or
 * when the component is disabled, is released at once.
 */
#include "economy/particle_control_script.h"

#include <algorithm>
#include <cmath>

#include "economy/economy_manager.h"
#include "platform/field_traits.h"
#include "platform/log.h"
#include "platform/world.h"
#include "services/vibration_manager.h"
#include "session/ingame_ui.h"

namespace game {

void ParticleControlScript::Reflect(sg::TypeBuilder<ParticleControlScript>& r) {
  r.Field("ps", &ParticleControlScript::ps).Required();
  r.Field("coinsCount", &ParticleControlScript::coinsCount).Min(1);
  r.Field("pTime", &ParticleControlScript::pTime).Min(0.01);
  r.Field("timer", &ParticleControlScript::timer);
  r.Field("isShaking", &ParticleControlScript::isShaking);
}

// Integer split whose last coin takes the remainder: 10 over 3 coins gives 3, 3, 4, and 5 over 30
// gives 0 for 29 coins, then 5.
int ParticleControlScript::Share(int total, int count, int coin) {
  if (count <= 0) return total;
  const int each = total / count;
  return coin == count - 1 ? total - each * (count - 1) : each;
}

void ParticleControlScript::PlayControlledParticles(float x, float y, float z, sg::Ref<sg::Transform> target,
                                                    float value, bool isDaily) {
  (void)z;  // the coins fly on the screen's plane
  // The payout has been credited; without a flight to show it the counter shows it at once.
  if (!gameObject().activeInHierarchy()) return;
  const int total = static_cast<int>(std::max(0.0f, std::trunc(value)));
  if (IngameUI* ui = IngameUI::Instance.get()) {
    // Sums held on an earlier counter go back to it first, since Release only reaches the current
    // one.
    if (counter_ && counter_.get() != ui) Release(heldBack_);
    counter_ = ui;
    ui->HoldBackShownCash(total);
    // Held before the coroutine starts, so a flight waiting its turn is already hidden from the
    // display.
    heldBack_ += total;
  }
  StartCoroutine(Flight(x, y, std::move(target), total, isDaily));
}

// The clamp keeps heldBack_ from going negative when OnDisable has already released a flight's
// part.
void ParticleControlScript::Release(int amount) {
  amount = std::clamp(amount, 0, heldBack_);
  heldBack_ -= amount;
  if (IngameUI* ui = counter_.get()) ui->ReleaseShownCash(amount);
}

void ParticleControlScript::OnDisable() {
  flying_ = false;
  timer = 0;
  Release(heldBack_);
}

sg::Sequence ParticleControlScript::Flight(float x, float y, sg::Ref<sg::Transform> target, int total, bool isDaily) {
  // One flight at a time: two flights reading the same coins would count each coin twice.
  if (flying_) co_await sg::WaitWhile([this] { return flying_; });
  int left = total;  // what this flight still holds back
  sg::ParticleSystem* fx = ps.get();
  if (!fx) {
    Release(left);
    co_return;
  }
  flying_ = true;

  const int count = std::max(coinsCount, 1);
  std::vector<sg::Vector2> startPoints;
  std::vector<bool> reached(static_cast<std::size_t>(count), false);
  int landed = 0;

  fx->transform().SetPosition({x, y, 0});
  fx->emission.enabled = true;
  fx->emission.rateOverTime = 0;
  fx->emission.bursts = {sg::ParticleBurst{0, count}};
  // Raised if needed so that the burst has room for every coin.
  fx->maxParticles = std::max(fx->maxParticles, count);
  fx->Play();
  co_await sg::Wait(kBurstSeconds);

  if (!ps || ps->particleCount() == 0) {
    flying_ = false;
    Release(left);
    co_return;
  }
  ps->GetParticles(coins_);
  for (sg::Particle& c : coins_) {
    startPoints.push_back({c.position.x, c.position.y});
    // From here the flight moves the coins; what the burst gave them is spent.
    c.velocity = sg::Vector3::zero();
  }
  ps->SetParticles(coins_);

  sg::Vector2 goal = target ? sg::Vector2(target->position().x, target->position().y) : sg::Vector2(x, y);
  while (ps) {
    co_await sg::Wait(world().time().deltaTime * 0.5f);
    if (!ps) break;
    const float dt = world().time().deltaTime;
    // Read again on each pass to follow a moving target; if it disappears, the last goal stands.
    if (target) goal = {target->position().x, target->position().y};
    ps->GetParticles(coins_);
    for (std::size_t i = 0; i < coins_.size(); ++i) {
      sg::Particle& c = coins_[i];
      const sg::Vector2 before(c.position.x, c.position.y);
      if (i < startPoints.size()) {
        // Constant speed per coin, set by its own starting distance: 300 units with pTime 0.5 and
        // dt 0.02 gives steps of 12.
        const float step = sg::Vector2::Distance(startPoints[i], goal) / pTime * dt;
        const sg::Vector2 to = goal - before;
        const float dist = to.magnitude();
        // The last step snaps to the goal, which prevents overshooting and a division by zero.
        const sg::Vector2 now = dist <= step || dist <= 0 ? goal : before + to * (step / dist);
        c.position = {now.x, now.y, 0};
        c.velocity = sg::Vector3::zero();
      }
      if (sg::Vector2::Distance(before, goal) < kArriveDistance) {
        c.color.a = 0;
        if (i < reached.size() && !reached[i]) {
          reached[i] = true;
          // Shares follow the order of arrival, not the particle index, so the remainder goes with
          // the last of count arrivals.
          const int share = std::min(Share(total, count, landed++), left);
          left -= share;
          Release(share);
          isShaking = !isShaking;
          // The toggle vibrates on every second arrival.
          if (isShaking)
            if (VibrationManager* vm = VibrationManager::instance.get()) vm->ShopVibrate();
          if (isDaily)
            if (EconomyManager* eco = EconomyManager::Instance.get()) eco->CheckButtons();
        }
      }
    }
    ps->SetParticles(coins_);
    timer += dt * 0.5f;
    if (timer > kEmitSeconds && ps->isEmitting()) ps->Stop(true, false);
    if (!ps->isPlaying()) {
      timer = 0;
      break;
    }
  }
  flying_ = false;
  // Coins that died on the way: the counter shows their part now.
  Release(left);
}

SG_REGISTER_COMPONENT(ParticleControlScript)

}  // namespace game

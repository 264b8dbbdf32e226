/*
 * Plays a burst, then moves its coins by hand to the target and releases held-back cash as they
 * land. Fly holds the whole payout back before it starts Flight, so a flight waiting its turn is
 * covered too. Flight tracks its own part in left, while heldBack_ sums the flights and caps what
 * Release gives back. Flight's early exits, its normal end and OnDisable release what remains, so
 * the counter is not left short.
 */
#include "economy/coin_flight.h"

#include <algorithm>
#include <cmath>

#include "economy/economy_manager.h"
#include "platform/field_traits.h"
#include "platform/log.h"
#include "platform/world.h"
#include "services/vibration_manager.h"
#include "session/level_interface.h"

namespace game {

void CoinFlight::Reflect(sg::TypeBuilder<CoinFlight>& r) {
  r.Field("particles", &CoinFlight::particles).Required();
  r.Field("coinCount", &CoinFlight::coinCount).Min(1);
  // Flight divides by this, so it has to stay above zero.
  r.Field("flightSeconds", &CoinFlight::flightSeconds).Min(0.01);
  r.Field("emitTimer", &CoinFlight::emitTimer);
  r.Field("buzzPhase", &CoinFlight::buzzPhase);
}

int CoinFlight::Share(int total, int count, int coin) {
  if (count <= 0) return total;
  const int each = total / count;
  // 103 over 20 coins is 5 each and 103 - 95 = 8 for the last; 7 over 20 is 0 each and 7 for the
  // last.
  return coin == count - 1 ? total - each * (count - 1) : each;
}

void CoinFlight::Fly(float x, float y, float z, sg::Ref<sg::Transform> target,
                                                    float value, bool isDaily) {
  (void)z;  // the coins fly on the screen's plane
  // The payout has been credited; without a flight to show it the counter shows it at once.
  if (!gameObject().activeInHierarchy()) return;
  const int total = static_cast<int>(std::max(0.0f, std::trunc(value)));
  if (LevelInterface* ui = LevelInterface::Instance.get()) {
    // Release speaks to counter_, so the old interface gets its cash back before counter_ changes.
    if (counter_ && counter_.get() != ui) Release(heldBack_);
    counter_ = ui;
    ui->HoldBackShownCash(total);
    heldBack_ += total;
  }
  StartCoroutine(Flight(x, y, std::move(target), total, isDaily));
}

void CoinFlight::Release(int amount) {
  amount = std::clamp(amount, 0, heldBack_);
  heldBack_ -= amount;
  if (LevelInterface* ui = counter_.get()) ui->ReleaseShownCash(amount);
}

void CoinFlight::OnDisable() {
  // The stopped sequence cannot clear this itself, and the next Flight would keep waiting on it.
  flying_ = false;
  emitTimer = 0;
  Release(heldBack_);
}

sg::Sequence CoinFlight::Flight(float x, float y, sg::Ref<sg::Transform> target, int total, bool isDaily) {
  // One flight at a time: two flights reading the same coins would count each coin twice.
  if (flying_) co_await sg::WaitWhile([this] { return flying_; });
  int left = total;  // what this flight still holds back
  sg::ParticleSystem* effect = particles.get();
  if (!effect) {
    Release(left);
    co_return;
  }
  flying_ = true;

  const int count = std::max(coinCount, 1);
  std::vector<sg::Vector2> startPoints;
  std::vector<bool> reached(static_cast<std::size_t>(count), false);
  int landed = 0;

  effect->transform().SetPosition({x, y, 0});
  effect->emission.enabled = true;
  effect->emission.rateOverTime = 0;
  effect->emission.bursts = {sg::ParticleBurst{0, count}};
  // Raised when needed, since a lower cap would cut the burst short.
  effect->maxParticles = std::max(effect->maxParticles, count);
  effect->Play();
  co_await sg::Wait(kBurstSeconds);

  if (!particles || particles->particleCount() == 0) {
    flying_ = false;
    Release(left);
    co_return;
  }
  particles->GetParticles(coins_);
  for (sg::Particle& c : coins_) {
    // startPoints and reached go by a coin's place in coins_, so the flight relies on that order
    // holding.
    startPoints.push_back({c.position.x, c.position.y});
    // From here the flight moves the coins; what the burst gave them is spent.
    c.velocity = sg::Vector3::zero();
  }
  particles->SetParticles(coins_);

  sg::Vector2 goal = target ? sg::Vector2(target->position().x, target->position().y) : sg::Vector2(x, y);
  while (particles) {
    co_await sg::Wait(world().time().deltaTime * 0.5f);
    if (!particles) break;
    const float dt = world().time().deltaTime;
    if (target) goal = {target->position().x, target->position().y};
    particles->GetParticles(coins_);
    for (std::size_t i = 0; i < coins_.size(); ++i) {
      sg::Particle& c = coins_[i];
      const sg::Vector2 before(c.position.x, c.position.y);
      if (i < startPoints.size()) {
        // Speed follows from each coin's own distance, so near and far coins both take
        // flightSeconds: 600 pixels in 1 s with a 0.02 s frame is 12 pixels a step.
        const float step = sg::Vector2::Distance(startPoints[i], goal) / flightSeconds * dt;
        const sg::Vector2 to = goal - before;
        const float dist = to.magnitude();
        // Snapping to the goal within the last step prevents overshoot and keeps a zero dist out
        // of the division.
        const sg::Vector2 now = dist <= step || dist <= 0 ? goal : before + to * (step / dist);
        c.position = {now.x, now.y, 0};
        c.velocity = sg::Vector3::zero();
      }
      // Tests the position before this step, so a coin normally counts on the pass after the one
      // that put it on the goal.
      if (sg::Vector2::Distance(before, goal) < kArriveDistance) {
        c.color.a = 0;
        if (i < reached.size() && !reached[i]) {
          reached[i] = true;
          // Shares go by order of landing, not by slot, so the remainder comes with the last coin
          // to land.
          const int share = std::min(Share(total, count, landed++), left);
          left -= share;
          Release(share);
          buzzPhase = !buzzPhase;
          if (buzzPhase)
            if (VibrationManager* haptics = VibrationManager::instance.get()) haptics->VibrateCoin();
          if (isDaily)
            if (EconomyManager* economy = EconomyManager::Instance.get()) economy->CheckButtons();
        }
      }
    }
    particles->SetParticles(coins_);
    // This clock runs at half speed, so from zero it passes kEmitSeconds after about 1 s of
    // flight.
    emitTimer += dt * 0.5f;
    if (emitTimer > kEmitSeconds && particles->isEmitting()) particles->Stop(true, false);
    if (!particles->isPlaying()) {
      emitTimer = 0;
      break;
    }
  }
  flying_ = false;
  // Coins that died on the way: the counter shows their part now.
  Release(left);
}

SG_REGISTER_COMPONENT(CoinFlight)

}  // namespace game

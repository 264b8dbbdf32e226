// The coin flight: a burst of coins on the interface that flies to the cash counter. It only
// shows a payout the caller has already credited (so closing the game mid-flight loses
// nothing): the counter holds the payout back and counts it up coin by coin as the coins
// land, each coin an equal whole share and the last one the remainder, so the counter ends
// on exactly what was paid; coins that die on the way hand their part over when the flight
// ends. The shop holds the game's two flights (payouts and the end-of-level one).
#pragma once

#include <vector>

#include "platform/component.h"
#include "platform/object.h"
#include "platform/particles.h"
#include "platform/sequence.h"
#include "platform/transform.h"

namespace game {

class LevelInterface;

class CoinFlight : public sg::Component {
 public:
  static void Reflect(sg::TypeBuilder<CoinFlight>& r);

  // The coins wait this long after the burst before they fly.
  static constexpr float kBurstSeconds = 0.5f;
  // A coin this close to the counter (in pixels) has arrived.
  static constexpr float kArriveDistance = 0.05f;
  // The effect stops emitting after this much of the flight's own clock.
  static constexpr float kEmitSeconds = 0.5f;

  // The coin effect, on a screen-space canvas and simulated in world space, so that its
  // particle positions are screen pixels.
  sg::Ref<sg::ParticleSystem> particles;
  // Coins in one flight; callers set it before some flights.
  int coinCount = 20;
  // Seconds a coin takes from where it hangs after the burst to the counter.
  float flightSeconds = 1;

  // Run-time.
  float emitTimer = 0;
  bool buzzPhase = false;  // flips on every coin credited, and carries over between flights

  // Flies value coins, credited already, from screen pixel (x, y) to target (the counter
  // widget). A daily flight also refreshes the upgrade buttons on every coin. A flight asked
  // for while another runs starts when that one has ended.
  void Fly(float x, float y, float z, sg::Ref<sg::Transform> target, float value, bool isDaily);

  bool flying() const { return flying_; }

  // Switching the flight off ends it (its sequence stops with it); the counter then shows
  // every coin it was still holding back.
  void OnDisable() override;

  // The whole coins of each of count coins that together make total: equal shares, the last
  // coin also carrying the remainder.
  static int Share(int total, int count, int coin);

 private:
  sg::Sequence Flight(float x, float y, sg::Ref<sg::Transform> target, int total, bool isDaily);
  void Release(int amount);

  bool flying_ = false;
  std::vector<sg::Particle> coins_;
  sg::Ref<LevelInterface> counter_;  // the interface holding the coins back
  int heldBack_ = 0;           // of every flight asked for and not yet landed
};

}  // namespace game

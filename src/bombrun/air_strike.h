// The rocket run's air strike over the city beside the target row. Once the swarm has reached
// the end zone the interface offers it (its air-strike panel); the panel's button sends the
// carrier, in air-strike mode, along the flight path, and each bomb that touches a tower breaks
// that tower. The strike adds to the run and never cuts it short: once the carrier has flown
// the whole path, the session's AirStrikeWin ends the level by the stars only when the
// end sequence has nothing left to fire and no missile in flight (the rest of the row and the
// boss stay the finale's); until then the finale decides. The interface shows one outcome
// only, and an offer not taken by then is withdrawn.
#pragma once

#include <cstddef>
#include <vector>

#include "finale/fwd.h"
#include "platform/component.h"
#include "platform/object.h"
#include "platform/transform.h"
#include "session/fwd.h"

namespace game {

class BombCarrier;

class AirStrike : public sg::Component {
 public:
  static void Reflect(sg::TypeBuilder<AirStrike>& r);

  sg::Ref<BombCarrier> carrier;                      // inactive until sent; airStrikeMode set
  std::vector<sg::Ref<sg::Transform>> flightPath;  // the carrier starts at the first point
  float flySpeed = 40;                             // units per second along the path
  float offerDelay = 1;  // seconds from reaching the end zone to the offer
  // The end zone whose entry brings the offer; without one a scene control calls Offer.
  sg::Ref<EndSequence> endSequence;
  sg::Ref<LevelSession> session;
  sg::Ref<LevelInterface> interface;

  void Update() override;

  // Has the interface show the air-strike panel after offerDelay (once).
  void Offer();
  // The panel's button: sends the carrier (once).
  void StartAirStrike();

  bool offered() const { return offered_; }
  bool sent() const { return sent_; }
  // The carrier has flown the whole path.
  bool over() const { return over_; }

 private:
  LevelSession* Session();
  LevelInterface* Interface();
  void Fly(float dt);
  void Finish();
  // The end sequence still fires, or a missile of it is still on its way.
  bool FinaleBusy() const;
  void EndLevel();
  void LockButtons();

  bool offered_ = false;
  bool sent_ = false;
  bool over_ = false;
  bool ended_ = false;  // AirStrikeWin called
  std::size_t nextPoint_ = 0;  // the point of flightPath flown to
};

}  // namespace game

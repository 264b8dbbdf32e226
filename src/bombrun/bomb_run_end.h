// The end rule of a bomb-run scene, which no level kind of the session covers. The
// run's stars are the share of the cluster the carrier still holds, by the interface's
// thresholds (all of it three stars, 70 % two, 30 % one), so the city breaks by how well the
// bombs were kept. The outcome follows once every building has reacted to the break: a win
// with a star, a fail without. A carrier whose bombs reach the ground before any building part
// has missed the city: a fail. Deciding stops the carrier (the session's canStart).
#pragma once

#include "platform/component.h"
#include "platform/object.h"
#include "session/fwd.h"

namespace game {

class BombCarrier;

class BombRunEnd : public sg::Component {
 public:
  static void Reflect(sg::TypeBuilder<BombRunEnd>& r);

  sg::Ref<BombCarrier> carrier;
  sg::Ref<LevelInterface> interface;
  sg::Ref<LevelSession> session;
  float endDelay = 2;  // seconds from the decision to the win or fail panel

  void Start() override;
  void Update() override;
  void OnDestroy() override;

  // Stars for a cluster of kept bombs out of the bombs it began with.
  static int StarsFor(int kept, int start);
  void RestateStars();

  int startBombs() const { return startBombs_; }
  bool decided() const { return decided_; }

 private:
  LevelInterface* Interface() const;
  void Decide(bool win);

  int startBombs_ = 0;
  bool decided_ = false;
};

}  // namespace game

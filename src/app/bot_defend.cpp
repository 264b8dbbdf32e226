// The autoplay bot's defend levels: it holds a finger down and swipes the launcher's marker
// onto the densest group of enemies, aiming a little ahead of them for the missile's flight.
// A level offered through its rewarded ad is started with the play button. The poor player
// (--autoplay=poor) keeps its finger off the screen, so the gate falls.
#include <algorithm>
#include <cmath>
#include <vector>

#include "app/autoplay.h"
#include "defend/defend_level_manager.h"
#include "defend/ground_person.h"
#include "defend/missile_launcher.h"
#include "platform/game_object.h"
#include "platform/navigation.h"
#include "platform/vecmath.h"
#include "session/level_session.h"

namespace sg::app {
namespace {

using game::GroundPerson;
using game::MissileLauncher;

// How far a finger moves in one frame at most, and how close to the screen's edge it may go
// before the bot lifts it and puts it down again in the middle.
constexpr float kMaxDragPerFrame = 30;
constexpr float kEdgeMargin = 40;
// The arc is this much longer than the straight way to the marker (a typical height).
constexpr float kArcLength = 1.15f;
// A group counts the enemies this share of the blast radius around one of them.
constexpr float kGroupShare = 0.9f;
constexpr float kBlastRadiusGuess = 4;
// Seconds after the ad play's press in which the panel must go; after that the ad counts as
// refused.
constexpr double kAdPatience = 4;

class DefendBot : public BotStrategy {
 public:
  const char* name() const override { return "defend"; }

  int Fits(const World& world) const override { return world.FindObjectOfType<game::DefendLevelManager>(true) ? 10 : 0; }

  void Reset() override {
    regrip_ = false;
    askedAt_ = lastPlainTap_ = -1;
  }

  void Play(Bot& bot) override {
    // A level offered through its ad starts with its play button, once; when the ad does not
    // come (none, or declined) the level is played without its reward. The poor player does
    // not watch the ad.
    if (bot.FindButton("AdDefendPlayButton")) {
      const double now = bot.playSeconds();
      if (now <= bot.options().reactionSeconds) return;
      if (!bot.poor() && askedAt_ < 0) {
        if (bot.Press("AdDefendPlayButton")) askedAt_ = now;
      } else if ((bot.poor() || now - askedAt_ > kAdPatience) && now - lastPlainTap_ > bot.options().reactionSeconds) {
        lastPlainTap_ = now;
        bot.Press("DefendPlayButton");
      }
      return;
    }
    MissileLauncher* launcher = MissileLauncher::Instance.get();
    game::LevelSession* session = game::LevelSession::Instance.get();
    if (bot.poor() || !launcher || !launcher->aimMarker || !session || !session->canStart) {
      bot.Release();
      return;
    }
    if (regrip_) {
      // Lifted at the edge last frame: put the finger down again in the middle.
      regrip_ = false;
      bot.Hold(bot.screenCentre());
      return;
    }
    if (!bot.holding()) {
      bot.Hold(bot.screenCentre());
      return;
    }
    Vector2 want = AimFor(bot, *launcher);
    float k = launcher->SwipeToMarker();
    if (k <= 0) return;
    Vector2 delta{(want.x - launcher->markerX) / k, (want.y - launcher->markerY) / k};
    float len = delta.magnitude();
    if (len > kMaxDragPerFrame) delta = delta * (kMaxDragPerFrame / len);
    Vector2 next = bot.fingerPosition() + delta;
    Vector2 screen = bot.screenSize();
    if (next.x < kEdgeMargin || next.y < kEdgeMargin || next.x > screen.x - kEdgeMargin ||
        next.y > screen.y - kEdgeMargin) {
      bot.Release();
      regrip_ = true;
      return;
    }
    bot.MoveTo(next);
  }

 private:
  // The marker's local x and z that cover the most enemies, led by their walk.
  static Vector2 AimFor(const Bot& bot, const MissileLauncher& launcher) {
    struct Foe {
      Vector3 at;
    };
    std::vector<Foe> foes;
    Vector3 muzzle = launcher.muzzlePoint ? launcher.muzzlePoint->position() : launcher.transform().position();
    for (GroundPerson* e : bot.FindAll<GroundPerson>()) {
      if (e->isDead || !e->gameObject().CompareTag("enemy")) continue;
      Vector3 at = e->transform().position();
      // Aim where the enemy will be when the missile lands: the gun's delay and the flight.
      if (e->agent && e->agent->isActiveAndEnabled()) {
        float flight = launcher.missileSpeed > 0 ? Vector3::Distance(muzzle, at) * kArcLength / launcher.missileSpeed : 0;
        at = at + e->agent->velocity() * (MissileLauncher::kShootDelay + flight);
      }
      foes.push_back({at});
    }
    Transform* frame = launcher.aimMarker->parent();
    Vector2 current{launcher.markerX, launcher.markerY};
    if (foes.empty()) return current;
    float reach = kBlastRadiusGuess * kGroupShare;
    if (const Transform& m = *launcher.aimMarker; m.localScale().x > 0) reach = m.localScale().x * 0.5f * kGroupShare;
    // The densest group; among equals the one nearest the gate (the lowest local z).
    int best = -1, bestCount = 0;
    float bestZ = 0;
    for (std::size_t i = 0; i < foes.size(); ++i) {
      int n = 0;
      for (const Foe& o : foes)
        if (Vector3::Distance(Vector3(foes[i].at.x, 0, foes[i].at.z), Vector3(o.at.x, 0, o.at.z)) <= reach) ++n;
      Vector3 local = frame ? frame->InverseTransformPoint(foes[i].at) : foes[i].at;
      if (n > bestCount || (n == bestCount && local.z < bestZ)) {
        best = static_cast<int>(i);
        bestCount = n;
        bestZ = local.z;
      }
    }
    // Aim at the middle of that group.
    Vector3 sum;
    int n = 0;
    for (const Foe& o : foes)
      if (Vector3::Distance(Vector3(foes[best].at.x, 0, foes[best].at.z), Vector3(o.at.x, 0, o.at.z)) <= reach) {
        sum = sum + o.at;
        ++n;
      }
    Vector3 centre = sum * (1.0f / static_cast<float>(std::max(n, 1)));
    Vector3 local = frame ? frame->InverseTransformPoint(centre) : centre;
    return {Mathf::Clamp(local.x, launcher.minMarkerX, launcher.maxMarkerX),
            Mathf::Clamp(local.z, launcher.minMarkerY, launcher.maxMarkerY)};
  }

  bool regrip_ = false;
  double askedAt_ = -1;
  double lastPlainTap_ = -1;
};

SG_REGISTER_BOT_STRATEGY(DefendBot)

}  // namespace
}  // namespace sg::app

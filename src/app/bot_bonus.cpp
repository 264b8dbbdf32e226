// The autoplay bot's bonus levels: it keeps a finger down and slides it sideways so that the
// plane's cross-hair lines up with the nearest vehicle still ahead of it; the aim trigger fires
// by itself. When the clock runs out it takes the extra-time offer. The poor player
// (--autoplay=poor) never aims, so the clock runs out with the meter short.
#include <algorithm>
#include <cmath>
#include <limits>

#include "app/autoplay.h"
#include "bonus/bonus_plane.h"
#include "bonus/bonus_level_manager.h"
#include "bonus/bonus_vehicle.h"
#include "platform/game_object.h"
#include "platform/vecmath.h"

namespace sg::app {
namespace {

using game::BonusPlane;
using game::BonusLevelManager;
using game::BonusVehicle;

// A finger moves at most this far in one frame and stays this far inside the screen's edge.
constexpr float kMaxDragPerFrame = 40;
constexpr float kEdgeMargin = 60;
// The mouse axis is a tenth of the pointer's movement in pixels.
constexpr float kAxisPerPixel = 0.1f;
// Vehicles this far behind the cross-hair have left the sights.
constexpr float kBehindSights = 2;

class BonusBot : public BotStrategy {
 public:
  const char* name() const override { return "bonus"; }

  int Fits(const World& world) const override { return world.FindObjectOfType<BonusLevelManager>(true) ? 10 : 0; }

  void Reset() override { regrip_ = askedExtra_ = false; }

  void Play(Bot& bot) override {
    World& world = bot.world();
    BonusLevelManager* m = bot.FindFirst<BonusLevelManager>(true);
    BonusPlane* plane = bot.FindFirst<BonusPlane>();
    if (!m || !plane || bot.poor() || m->isWon) {
      bot.Release();
      return;
    }
    if (m->isOver) {
      // The clock ran out: watch the ad for more time, once; when it does not come the heart
      // runs out and the level ends by itself.
      bot.Release();
      if (!askedExtra_ && bot.FindButton("WatchAdForExtraTime") && bot.playSeconds() > bot.options().reactionSeconds &&
          bot.Press("WatchAdForExtraTime"))
        askedExtra_ = true;
      return;
    }
    askedExtra_ = false;
    if (!m->gameObject().activeInHierarchy() || !plane->CanPlay() || !plane->crosshairPoint) {
      bot.Release();
      return;
    }
    if (regrip_) {
      regrip_ = false;
      bot.Hold(bot.screenCentre());
      return;
    }
    const Vector3 sights = plane->crosshairPoint->position();
    const BonusVehicle* target = Nearest(bot, sights);
    if (!bot.holding()) {
      bot.Hold(bot.screenCentre());
      return;
    }
    if (!target) return;
    const float dt = std::max(world.time().deltaTime, 1e-4f);
    const float perPixel = kAxisPerPixel * plane->sideSpeed * dt;
    if (perPixel <= 0) return;
    const float want = std::clamp(target->transform().position().x, plane->minPlaneX, plane->maxPlaneX);
    const float dx = std::round(std::clamp((want - plane->planeX) / perPixel, -kMaxDragPerFrame, kMaxDragPerFrame));
    if (dx == 0) return;
    Vector2 f = bot.fingerPosition() + Vector2(dx, 0);
    if (f.x < kEdgeMargin || f.x > bot.screenSize().x - kEdgeMargin) {
      // Out of room: lift the finger and put it down in the middle next frame.
      bot.Release();
      regrip_ = true;
      return;
    }
    bot.MoveTo(f);
  }

 private:
  // The nearest vehicle that has not yet passed the sights.
  static const BonusVehicle* Nearest(const Bot& bot, Vector3 sights) {
    const BonusVehicle* best = nullptr;
    float bestDist = std::numeric_limits<float>::max();
    for (BonusVehicle* v : bot.FindAll<BonusVehicle>()) {
      Vector3 p = v->transform().position();
      if (p.z < sights.z - kBehindSights) continue;
      float d = (p - sights).magnitude();
      if (d < bestDist) {
        bestDist = d;
        best = v;
      }
    }
    return best;
  }

  bool askedExtra_ = false;  // the extra-time ad of this time-up was asked for
  bool regrip_ = false;
};

SG_REGISTER_BOT_STRATEGY(BonusBot)

}  // namespace
}  // namespace sg::app

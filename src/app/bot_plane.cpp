// The autoplay bot's plane levels: it keeps a finger on the screen and drags it so that the
// gun's centre line rests on the nearest enemy plane or enemy rocket, and the gun fires by
// itself. The poor player (--autoplay=poor) never aims, so the enemies reach it and it fails.
#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

#include "app/autoplay.h"
#include "plane/air_wave_manager.h"
#include "plane/enemy_plane.h"
#include "plane/gun_turret.h"
#include "platform/game_object.h"
#include "platform/vecmath.h"
#include "rocketrun/enemy_missile.h"
#include "session/level_session.h"

namespace sg::app {
namespace {

using game::EnemyPlane;
using game::GunTurret;

// A finger moves at most this far in one frame, and stays this far inside the screen's edge.
constexpr float kMaxDragPerFrame = 40;
constexpr float kEdgeMargin = 40;
// The gun's drag sensitivity: degrees of turn per pixel per unit of rotationSpeed.
constexpr float kDegreesPerPixel = 1.0f / 18.0f * 0.017453292f;

// From -180 to 180, 0 straight ahead.
float Yaw(Vector3 v) { return std::atan2(v.x, v.z) * Mathf::Rad2Deg; }
// Positive pitch turns forward down, as the runtime's angles do.
float Pitch(Vector3 v) { return -std::asin(std::clamp(v.y, -1.0f, 1.0f)) * Mathf::Rad2Deg; }

class PlaneBot : public BotStrategy {
 public:
  const char* name() const override { return "plane"; }

  int Fits(const World& world) const override {
    auto* waves = world.FindObjectOfType<game::AirWaveManager>(true);
    return waves && !waves->isBaseLevel && world.FindObjectOfType<GunTurret>(true) ? 10 : 0;
  }

  void Reset() override {
    jitter_ = 1;
    target_.reset();
  }

  void Play(Bot& bot) override {
    GunTurret* gun = bot.FindFirst<GunTurret>();
    game::LevelSession* session = game::LevelSession::Instance.get();
    if (bot.poor() || !gun || !gun->isLive || gun->isDead() || !gun->canShoot || !gun->mainCamera ||
        (session && !session->canStart)) {
      bot.Release();
      return;
    }
    std::optional<Vector3> target = Choose(bot, gun->mainCamera->position());
    if (!target) {
      bot.Release();
      return;
    }
    if (!bot.holding()) {
      bot.Hold(bot.screenCentre());
      return;
    }
    Vector2 drag = DragTowards(*gun, *target);
    // Keep the finger moving: the gun only turns on frames in which the finger moved.
    if (std::fabs(drag.x) < 1 && std::fabs(drag.y) < 1) {
      drag = {jitter_, 0};
      jitter_ = -jitter_;
    }
    Vector2 f = bot.fingerPosition() + drag;
    Vector2 screen = bot.screenSize();
    if (f.x < kEdgeMargin || f.y < kEdgeMargin || f.x > screen.x - kEdgeMargin || f.y > screen.y - kEdgeMargin) {
      // Out of room: lift the finger and put it down in the middle again.
      bot.Release();
      return;
    }
    bot.MoveTo(f);
  }

 private:
  // The nearest enemy plane still flying, or enemy rocket in flight. The one aimed at stays the
  // choice until another is clearly nearer: two planes waiting side by side at the same range
  // took turns at being nearest as the gun swung, and the aim shuttled between them for good.
  std::optional<Vector3> Choose(const Bot& bot, Vector3 from) {
    constexpr float kClearlyNearer = 0.8f;
    Ref<Transform> best;
    float bestDist = std::numeric_limits<float>::max(), keptDist = -1;
    auto consider = [&](Transform& t) {
      float d = (t.position() - from).magnitude();
      if (target_ == &t) keptDist = d;
      if (d < bestDist) {
        bestDist = d;
        best = &t;
      }
    };
    for (EnemyPlane* p : bot.FindAll<EnemyPlane>())
      if (p->enabled() && !p->isDead() && p->CompareTag("enemy")) consider(p->transform());
    for (game::EnemyMissile* r : bot.FindAll<game::EnemyMissile>())
      if (r->firedByPlane && r->inFlight) consider(r->body ? *r->body : r->transform());
    if (keptDist < 0 || bestDist < keptDist * kClearlyNearer) target_ = best;
    if (!target_) return std::nullopt;
    return target_->position();
  }

  // The drag in pixels that brings the gun's target rotation onto the target this frame. The
  // wanted angles come from the line of sight alone, not from where the camera looks now: the
  // camera follows the gun a few frames late, and steering by it overshot back and forth for
  // good, the aim never resting on a plane that waited.
  static Vector2 DragTowards(const GunTurret& gun, Vector3 target) {
    const Transform& cam = *gun.mainCamera;
    const Transform* parent = gun.transform().parent();
    Vector3 want = (target - cam.position()).normalized();
    if (parent) want = parent->InverseTransformDirection(want);
    float pitch = std::clamp(Pitch(want), gun.pitchLimits.x, gun.pitchLimits.y);
    float yaw = std::clamp(Yaw(want), gun.yawLimits.x, gun.yawLimits.y);
    float perPixel = gun.rotationSpeed * kDegreesPerPixel;
    if (perPixel <= 0) return {};
    float dx = (yaw - gun.targetRotation.y) / perPixel;
    float dy = -(pitch - gun.targetRotation.x) / perPixel;
    return {std::round(std::clamp(dx, -kMaxDragPerFrame, kMaxDragPerFrame)),
            std::round(std::clamp(dy, -kMaxDragPerFrame, kMaxDragPerFrame))};
  }

  float jitter_ = 1;
  Ref<Transform> target_;
};

SG_REGISTER_BOT_STRATEGY(PlaneBot)

}  // namespace
}  // namespace sg::app

// The autoplay bot's bomb runs: it holds a finger down and drags the carrier sideways past the
// obstacles, barrels and rockets below it and, once they are behind, over the nearest tower of
// the city. The poor player (--autoplay=poor) drags the carrier off to the side of the city,
// so its bombs reach the ground and the run is failed.
#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "app/autoplay.h"
#include "bombrun/bomb_carrier.h"
#include "bombrun/breakable_building.h"
#include "platform/collider.h"
#include "platform/game_object.h"
#include "platform/vecmath.h"
#include "rocketrun/swarm_controller.h"
#include "session/level_session.h"

namespace sg::app {
namespace {

using game::BombCarrier;

constexpr float kMaxDragPerFrame = 36;
constexpr float kEdgeMargin = 24;
// Hazards this far below the carrier are dodged; nearer ones weigh more.
constexpr float kLookDown = 9;
// Sideways room kept between the cluster's edge and a hazard's centre.
constexpr float kHazardHalfWidth = 1.5f;
constexpr float kSampleStep = 0.25f;

class BombRunBot : public BotStrategy {
 public:
  const char* name() const override { return "bombrun"; }

  int Fits(const World& world) const override {
    // An air strike's carrier flies its own path over a rocket run's city: not a bomb run.
    for (const BombCarrier* c : world.FindObjectsOfType<BombCarrier>(true))
      if (!c->airStrikeMode) return 10;
    return 0;
  }

  void Reset() override {
    carrier_.reset();
    hazards_.clear();
    gathered_ = false;
  }

  void Play(Bot& bot) override {
    World& world = bot.world();
    if (!carrier_)
      for (BombCarrier* found : world.FindObjectsOfType<BombCarrier>())
        if (!found->airStrikeMode) carrier_ = found;
    BombCarrier* c = carrier_.get();
    game::LevelSession* session = game::LevelSession::Instance.get();
    if (!c || !session || !session->canStart || c->steeringOff()) {
      bot.Release();
      return;
    }
    if (!gathered_) Gather(world);
    const Vector3 here = c->transform().position();
    const float target = bot.poor() ? c->xMax : Plan(*c, here);
    Steer(bot, *c, here.x, target);
  }

 private:
  void Gather(World& world) {
    gathered_ = true;
    for (Collider* col : world.FindObjectsOfType<Collider>()) {
      GameObject& o = col->gameObject();
      if (o.CompareTag("obs") || o.CompareTag("barrel") || o.CompareTag("Rocket")) hazards_.emplace_back(&o);
    }
  }

  // Half the cluster's width at x: its outer ring, squeezed as the carrier squeezes it.
  static float ClusterHalfWidth(const BombCarrier& c, float x) {
    int ring = 1;
    float angle = 0;
    if (c.clusterSize() > 1) game::SwarmController::RingAndAngle(c.clusterSize() - 1, std::max(c.bombsPerRing, 1), ring, angle);
    return c.radiusX * static_cast<float>(ring) * game::SwarmController::Squeeze(x, c.squeezeFrom) + 0.4f;
  }

  float Plan(const BombCarrier& c, const Vector3& here) {
    // The nearest tower that has not been broken yet is where the bombs should go.
    float towerX = here.x;
    float best = std::numeric_limits<float>::max();
    for (auto& b : c.cityBuildings) {
      if (!b || b->IsBroken()) continue;
      float d = std::fabs(b->transform().position().x - here.x);
      if (d < best) {
        best = d;
        towerX = b->transform().position().x;
      }
    }
    float bestX = here.x;
    float bestCost = std::numeric_limits<float>::max();
    for (float x = c.xMin; x <= c.xMax + 1e-3f; x += kSampleStep) {
      float cost = std::fabs(x - towerX) * 0.1f + std::fabs(x - here.x) * 0.02f;
      const float reach = ClusterHalfWidth(c, x) + kHazardHalfWidth;
      for (auto& h : hazards_) {
        GameObject* o = h.get();
        if (!o || !o->activeInHierarchy() || o->CompareTag("Untagged")) continue;
        Vector3 p = o->transform().position();
        float below = here.y - p.y;
        if (below < -1 || below > kLookDown) continue;
        if (std::fabs(p.x - x) < reach) cost += 100 / (1 + std::max(below, 0.0f));
      }
      if (cost < bestCost) {
        bestCost = cost;
        bestX = x;
      }
    }
    return bestX;
  }

  void Steer(Bot& bot, const BombCarrier& c, float x, float target) {
    Vector2 screen = bot.screenSize();
    if (!bot.holding()) {
      bot.Hold(bot.screenCentre());
      return;
    }
    // One pixel of drag moves the carrier swipeSpeed / 18 degrees' worth of a unit.
    float perPixel = c.swipeSpeed / 18.0f * (Mathf::PI / 180.0f);
    if (perPixel <= 0) return;
    float px = std::clamp((target - x) / perPixel, -kMaxDragPerFrame, kMaxDragPerFrame);
    if (std::fabs(px) < 0.5f) return;
    Vector2 f = bot.fingerPosition();
    float nx = f.x + std::round(px);
    if (nx < kEdgeMargin || nx > screen.x - kEdgeMargin) {
      // Out of room on the screen: lift the finger and put it down in the middle again.
      bot.Release();
      return;
    }
    bot.MoveTo({nx, f.y});
  }

  Ref<BombCarrier> carrier_;
  std::vector<Ref<GameObject>> hazards_;
  bool gathered_ = false;
};

}  // namespace

SG_REGISTER_BOT_STRATEGY(BombRunBot)

}  // namespace sg::app
